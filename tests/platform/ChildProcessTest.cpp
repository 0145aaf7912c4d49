#include "platform/ChildProcess.h"

#include "platform/PollUntil.h"
#include "tests/shared/DescriptorCeiling.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tvx::ChildProcess;

std::vector<std::string> Child(std::initializer_list<std::string> args) {
    std::vector<std::string> argv{TVX_TEST_CHILD};
    argv.insert(argv.end(), args);
    return argv;
}

void StartOrFail(ChildProcess& child, const std::vector<std::string>& argv) {
    ChildProcess::StartStep step;
    ASSERT_TRUE(child.Start(argv, step))
        << "step " << static_cast<int>(step) << ": " << std::strerror(errno);
}

std::string ReadAllErrors(ChildProcess& child) {
    std::string text;
    char buffer[256];
    for (;;) {
        const ptrdiff_t n = child.ReadError(buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

size_t OpenDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(ChildProcess, LentInputArrivesWholeAndThePipeSaysWhatItHolds) {
    ChildProcess child;
    StartOrFail(child, Child({"count"}));
    EXPECT_GE(child.InputCapacity(), size_t(65536));
    const std::vector<char> block(3 * 1024 * 1024 + 5, 'l');
    size_t written = 0;
    ASSERT_TRUE(child.LendAll(block.data(), block.size(), written, 10s));
    EXPECT_EQ(written, block.size());
    ASSERT_TRUE(child.CloseInput());
    EXPECT_EQ(child.InputCapacity(), size_t(0));
    EXPECT_EQ(ReadAllErrors(child), "bytes=" + std::to_string(block.size()) + "\n");
    ASSERT_TRUE(child.Wait());
}

TEST(ChildProcess, LargeInputArrivesWholeAndExitCodeIsKept) {
    ChildProcess child;
    StartOrFail(child, Child({"count"}));
    const std::vector<char> block(5 * 1024 * 1024 + 3, 'x');
    size_t written = 0;
    ASSERT_TRUE(child.WriteAll(block.data(), block.size(), written, 10s));
    EXPECT_EQ(written, block.size());
    ASSERT_TRUE(child.CloseInput());
    EXPECT_EQ(ReadAllErrors(child), "bytes=" + std::to_string(block.size()) + "\n");
    ASSERT_TRUE(child.Wait());
    EXPECT_EQ(child.ExitCode(), 0);
    EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, WriteToAChildThatExitedFailsWithBrokenPipeAndNoSignal) {
    ChildProcess child;
    StartOrFail(child, Child({"exit", "4"}));
    ASSERT_TRUE(child.Wait(5s));
    EXPECT_EQ(child.ExitCode(), 4);
    const std::vector<char> block(256 * 1024, 'x');
    size_t written = 0;
    // Were SIGPIPE raised at us, the test program itself would die here.
    EXPECT_FALSE(child.WriteAll(block.data(), block.size(), written, 5s));
    EXPECT_EQ(errno, EPIPE);
    EXPECT_EQ(written, 0u);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(ChildProcess, ChildThatNeverReadsMakesTheWriteFailAfterTheStallLimit) {
    ChildProcess child;
    StartOrFail(child, Child({"never-read"}));
    const std::vector<char> block(4 * 1024 * 1024, 'x');
    size_t written = 0;
    EXPECT_FALSE(child.WriteAll(block.data(), block.size(), written, 300ms));
    EXPECT_EQ(errno, ETIMEDOUT);
    // What fits in the pipe went out: the input pipe was raised to 1 MiB.
    EXPECT_EQ(written, 1024u * 1024u);
    child.KillAndReap();
    EXPECT_TRUE(child.KilledBySignal());
    EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
}

TEST(ChildProcess, BoundedWaitGivesUpOnAChildThatNeverExits) {
    ChildProcess child;
    StartOrFail(child, Child({"never-exit"}));
    ASSERT_TRUE(child.CloseInput());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(child.Wait(200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_TRUE(child.Running());
    // A loaded machine may not even have run the child yet: its line is awaited, not assumed
    // to have come within the bound.
    std::string said;
    char c = 0;
    while (said.find('\n') == std::string::npos && child.ReadError(&c, 1) == 1)
        said += c;
    EXPECT_EQ(said, "input ended\n");
    EXPECT_TRUE(child.Running());
    child.KillAndReap();
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(ReadAllErrors(child), "");
}

TEST(ChildProcess, ClosingOneChildsInputEndsItWhileAnotherStillRuns) {
    // Each child must hold only its own pipe ends: were the second child to inherit the
    // first one's input, closing it here would never end the first child.
    ChildProcess first;
    ChildProcess second;
    StartOrFail(first, Child({"count"}));
    StartOrFail(second, Child({"count"}));
    ASSERT_TRUE(first.CloseInput());
    EXPECT_EQ(ReadAllErrors(first), "bytes=0\n");
    EXPECT_TRUE(first.Wait(5s));
    EXPECT_EQ(first.ExitCode(), 0);
    EXPECT_FALSE(second.Wait(100ms));
    const char data[3] = {'a', 'b', 'c'};
    size_t written = 0;
    ASSERT_TRUE(second.WriteAll(data, sizeof data, written, 5s));
    ASSERT_TRUE(second.CloseInput());
    EXPECT_EQ(ReadAllErrors(second), "bytes=3\n");
    EXPECT_TRUE(second.Wait(5s));
}

// Whether anything still writes the child's standard error, told without reading it: the child
// that ended says so with its words unread, the one that left a process behind holding it does
// not until that process is gone, and a closed end has no writer to wait for.
TEST(ChildProcess, ErrorWritersGoneOnlyOnceNothingHoldsTheOutput) {
    ChildProcess ended;
    StartOrFail(ended, Child({"say", "unread words", "0"}));
    ASSERT_TRUE(ended.Wait(10s));
    EXPECT_TRUE(ended.ErrorWritersGone());
    EXPECT_EQ(ReadAllErrors(ended), "unread words");

    ChildProcess orphaning;
    StartOrFail(orphaning, Child({"orphan"}));
    ASSERT_TRUE(orphaning.Wait(10s));
    EXPECT_FALSE(orphaning.ErrorWritersGone());
    orphaning.KillGroup();
    EXPECT_TRUE(tvx::PollUntil(10s, [&] { return orphaning.ErrorWritersGone(); }));

    EXPECT_TRUE(orphaning.CloseError());
    EXPECT_TRUE(orphaning.ErrorWritersGone());
}

TEST(ChildProcess, ChildRunsInItsOwnGroupWithOutputToNowhere) {
    ChildProcess child;
    StartOrFail(child, Child({"never-read"}));
    EXPECT_EQ(getpgid(child.Pid()), child.Pid());
    const auto out =
        std::filesystem::read_symlink("/proc/" + std::to_string(child.Pid()) + "/fd/1");
    EXPECT_EQ(out, "/dev/null");
    // Our own standard error is not the child's: its standard error is the pipe.
    const auto err =
        std::filesystem::read_symlink("/proc/" + std::to_string(child.Pid()) + "/fd/2");
    EXPECT_EQ(err.string().rfind("pipe:", 0), 0u) << err;
}

TEST(ChildProcess, FailedStartLeavesNoDescriptorOpen) {
    const size_t before = OpenDescriptorCount();
    {
        ChildProcess child;
        ChildProcess::StartStep step;
        EXPECT_FALSE(child.Start({"/nonexistent/ffvantor"}, step));
        EXPECT_EQ(step, ChildProcess::StartStep::Spawn);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_FALSE(child.Running());
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(ChildProcess, DestroyingAnOwnerEndsItsChild) {
    pid_t pid = -1;
    const size_t before = OpenDescriptorCount();
    {
        ChildProcess child;
        StartOrFail(child, Child({"never-exit"}));
        pid = child.Pid();
    }
    // Killed and reaped: no process, not even a zombie, is left with that id.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// A launch that fails part-way closes every descriptor it had opened by then.
TEST(ChildProcess, LaunchFailingPartWayClosesWhatItOpened) {
    const struct {
        const char* name;
        int freeDescriptors;
        ChildProcess::StartStep failedStep;
    } rows[] = {
        {"no room for the input pipe", 1, ChildProcess::StartStep::InputPipe},
        {"input pipe made, no room for the error pipe", 2, ChildProcess::StartStep::ErrorPipe},
        {"one end of the error pipe would fit", 3, ChildProcess::StartStep::ErrorPipe},
    };
    for (const auto& row : rows) {
        const size_t before = OpenDescriptorCount();
        int first = 0;
        bool started = true;
        ChildProcess::StartStep step = ChildProcess::StartStep::None;
        int error = 0;
        {
            tvx::test::DescriptorCeiling ceiling(row.freeDescriptors);
            first = ceiling.first;
            ChildProcess child;
            started = child.Start(Child({"exit", "0"}), step);
            error = errno;
            for (int fd = first; fd < first + row.freeDescriptors; ++fd)
                EXPECT_FALSE(tvx::test::IsOpenDescriptor(fd))
                    << row.name << ": descriptor " << fd << " left open";
            EXPECT_FALSE(child.Running()) << row.name;
        }
        EXPECT_FALSE(started) << row.name;
        EXPECT_EQ(step, row.failedStep) << row.name;
        EXPECT_EQ(error, EMFILE) << row.name;
        EXPECT_EQ(OpenDescriptorCount(), before) << row.name;
    }
}

} // namespace
