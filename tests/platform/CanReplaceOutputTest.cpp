// Whether a render may put its file at a path, asked before the render starts: a folder there,
// or a file the user may not replace, is refused with the reason; a file the user may replace,
// or nothing at all, is not.

#include "platform/Files.h"
#include "tests/shared/ScratchFolder.h"
#include "tests/shared/UnwritableFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using tvx::test::ScratchFolder;
using tvx::test::SetImmutable;

// Used as both user and group id: the child drops to it, and chown hands files to it.
constexpr uid_t kNobody = 65534;

// error holds an errno from the check, or one of the child's exit codes 99 to 101 when it has none
// to pass on.
struct Outcome {
    bool replaceable = false;
    int error = 0;
};

// The answer for the user `nobody`, asked in a child that has dropped root's rights.
Outcome AskAsNobody(const std::string& path) {
    // Rights are dropped in a fork, so the test process keeps root for the cases that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups and group id must change before the user id, because once the user is nobody
        // the process may no longer change them. Exit code 100 marks that this step failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(100);
        errno = 0;
        // The errno returns through the exit status. 0 means replaceable, 1 to 98 is the errno
        // itself, and 99 stands for any other refusal, so EACCES exits with 13.
        const bool replaceable = tvx::CanReplaceOutput(path);
        ::_exit(replaceable ? 0 : (errno > 0 && errno < 100 ? errno : 99));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives 101, which matches no expected errno.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 101;
    return {code == 0, code};
}

struct ReplaceCase {
    const char* name;
    // Prepares the folder; returns the output path, or "" to skip with `why`.
    std::function<std::string(const fs::path& folder, std::string& why)> place;
    bool asNobody;
    bool replaceable;
    int error;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class CanReplaceOutputTest : public testing::TestWithParam<ReplaceCase> {
protected:
    // Runs before the ScratchFolder member is destroyed, so immutable flags are cleared before the
    // folder is removed. The error_code form keeps a vanished folder from throwing.
    void TearDown() override {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            SetImmutable(entry.path(), false);
    }
    // scratch is declared before folder so that it is built before the reference is bound to its
    // path.
    ScratchFolder scratch{"tvx-replace"};
    const fs::path& folder = scratch.Path();
};

TEST_P(CanReplaceOutputTest, AnswersWithTheReason) {
    const ReplaceCase& c = GetParam();
    if (c.asNobody && ::geteuid() != 0)
        GTEST_SKIP() << "setting up another user's files needs root";
    std::string why;
    const std::string path = c.place(folder, why);
    if (path.empty())
        GTEST_SKIP() << why;
    Outcome outcome;
    if (c.asNobody) {
        outcome = AskAsNobody(path);
        ASSERT_NE(outcome.error, 100) << "could not become nobody";
    } else {
        // Cleared so that a refusal which sets no errno reads as 0 and does not match the expected
        // code.
        errno = 0;
        outcome.replaceable = tvx::CanReplaceOutput(path);
        outcome.error = outcome.replaceable ? 0 : errno;
    }
    EXPECT_EQ(outcome.replaceable, c.replaceable);
    if (!c.replaceable) {
        EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
    }
}

std::string File(const fs::path& path, fs::perms perms) {
    // The mode is set only after the write, so a read-only mode cannot block the file's own
    // contents.
    std::ofstream(path) << "an earlier render\n";
    fs::permissions(path, perms);
    return path.string();
}

// Writable by everyone, so in those cases the refusal has to come from the folder or a flag, not
// the file's mode.
constexpr auto kReadWrite = fs::perms(0666);

INSTANTIATE_TEST_SUITE_P(
    Outputs, CanReplaceOutputTest,
    testing::Values(
        ReplaceCase{"NothingThere",
                    [](const fs::path& f, std::string&) { return (f / "out.mov").string(); }, false,
                    true, 0},
        ReplaceCase{
            "OwnFile",
            [](const fs::path& f, std::string&) { return File(f / "out.mov", fs::perms(0644)); },
            false, true, 0},
        ReplaceCase{"Folder",
                    [](const fs::path& f, std::string&) {
                        fs::create_directory(f / "out.mov");
                        return (f / "out.mov").string();
                    },
                    false, false, EISDIR},
        ReplaceCase{"ImmutableFile",
                    [](const fs::path& f, std::string& why) {
                        const std::string path = File(f / "out.mov", kReadWrite);
                        // Only some file systems take the immutable flag; where it fails, the case
                        // is skipped.
                        if (SetImmutable(path, true))
                            return path;
                        why = "the file system here does not take the immutable flag";
                        return std::string();
                    },
                    false, false, EPERM},
        ReplaceCase{"AnotherUsersReadOnlyFile",
                    [](const fs::path& f, std::string&) {
                        // Anyone may add or remove entries in the folder, so nobody's refusal
                        // comes from the root-owned file's 0644 mode.
                        fs::permissions(f, fs::perms(0777));
                        return File(f / "out.mov", fs::perms(0644));
                    },
                    true, false, EACCES},
        ReplaceCase{"WritableFileInAReadOnlyFolder",
                    [](const fs::path& f, std::string&) {
                        const std::string path = File(f / "out.mov", kReadWrite);
                        // The folder is locked after the file is made, so entries in it can no
                        // longer be replaced even though the file itself is writable.
                        fs::permissions(f, fs::perms(0555));
                        return path;
                    },
                    true, false, EACCES},
        // Creating is allowed there, replacing another user's file is not.
        ReplaceCase{"AnotherUsersFileInAStickyFolder",
                    [](const fs::path& f, std::string&) {
                        // With the sticky bit set, anyone may create entries, but only an entry's
                        // owner may remove or rename it.
                        fs::permissions(f, fs::perms(01777));
                        return File(f / "out.mov", kReadWrite);
                    },
                    true, false, EPERM},
        ReplaceCase{"OwnFileInAStickyFolder",
                    [](const fs::path& f, std::string&) {
                        fs::permissions(f, fs::perms(01777));
                        const std::string path = File(f / "out.mov", fs::perms(0644));
                        // The file becomes nobody's own, so the sticky bit does not stop nobody.
                        // If chown fails, the empty path skips the case.
                        return ::chown(path.c_str(), kNobody, kNobody) == 0 ? path : std::string();
                    },
                    true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
