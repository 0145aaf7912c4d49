// The text of a system error: the system's own message, never a shared buffer another thread
// may be rewriting, and a plain fallback for codes the system does not know.

#include "platform/SystemError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ErrorCase {
    int code;
    const char* message; // empty: the system has none
    const char* text;
};

TEST(SystemErrorTest, MessageAndTextOfKnownAndUnknownCodes) {
    const ErrorCase cases[] = {
        {ENOENT, "No such file or directory", "No such file or directory"},
        {EACCES, "Permission denied", "Permission denied"},
        {EISDIR, "Is a directory", "Is a directory"},
        {0, "Success", "Success"},
        {9999, "", "Unknown error 9999"},
        {-3, "", "Unknown error -3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tvx::SystemErrorMessage(c.code), c.message) << c.code;
        EXPECT_EQ(tvx::SystemErrorText(c.code), c.text) << c.code;
    }
}

TEST(SystemErrorTest, ThreadsAskingAtOnceEachGetTheirOwnMessage) {
    // Two codes asked over and over from several threads: a shared buffer would hand one thread
    // the other's message (or the fallback of an unknown code).
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            const int code = t % 2 == 0 ? ENOENT : 9999 + t;
            const std::string expected =
                t % 2 == 0 ? "No such file or directory" : "Unknown error " + std::to_string(code);
            for (int i = 0; i < 20000; ++i) {
                if (tvx::SystemErrorText(code) != expected)
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
