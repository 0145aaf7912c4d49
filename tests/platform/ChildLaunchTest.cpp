/*
 * Tests of starting programs in three ways. LaunchChild forks, hands the new pid to an optional
 * callback, and still returns a child when exec fails, reporting the exec errno as startError.
 * LaunchDetached runs a program outside our session with our descriptors closed, and leaves
 * nothing for us to reap. ReplaceProcess execs in the calling process, keeping its id, with bytes
 * from MakeBytesInput as standard input. ExitCodeOf reaps each forked child and reads its fate the
 * way a shell would.
 */
#include "platform/ChildLaunch.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tvx::ChildLaunch;

// Retries when a signal interrupts the wait; a child killed by a signal gives 128 plus its number,
// so SIGKILL (9) gives 137.
int ExitCodeOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// startError is the errno of a failed exec, or 0 when the program ran; exitCode is what ExitCodeOf
// reads afterwards.
struct LaunchCase {
    const char* name;
    std::vector<std::string> argv;
    int startError;
    int exitCode;
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

class LaunchChildRun : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchChildRun, ReportsWhetherTheProgramRan) {
    const LaunchCase& c = GetParam();
    ChildLaunch launch;
    launch.argv = c.argv;
    // Starts at -1 so a callback that never runs shows up as a mismatch with the returned pid.
    pid_t listed = -1;
    const tvx::Launched launched = tvx::LaunchChild(launch, [&](pid_t pid) { listed = pid; });
    // A child exists even when exec fails: the failure comes back in startError, and that child
    // then exits with 127.
    ASSERT_GT(launched.pid, 0) << launched.forkError;
    EXPECT_EQ(listed, launched.pid);
    EXPECT_EQ(launched.startError, c.startError);
    EXPECT_EQ(ExitCodeOf(launched.pid), c.exitCode);
}

// /dev/null exists but cannot be executed, so exec fails with EACCES rather than ENOENT.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchChildRun,
    testing::Values(LaunchCase{"Runs", {"/bin/sh", "-c", "exit 3"}, 0, 3},
                    LaunchCase{"MissingProgram", {"/nonexistent/ffmpeg"}, ENOENT, 127},
                    LaunchCase{"NotAProgram", {"/dev/null"}, EACCES, 127}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

TEST(LaunchChild, GivesTheChildItsStreamsAndEnvironment) {
    tvx::UniqueFd inRead, inWrite, outRead, outWrite;
    ASSERT_TRUE(tvx::MakePipe(inRead, inWrite));
    ASSERT_TRUE(tvx::MakePipe(outRead, outWrite));
    ChildLaunch launch;
    launch.argv = {"/bin/sh", "-c", "read line; echo \"$line $GREETING\""};
    // The echo prints "hello there" only if GREETING reaches the child through this list.
    launch.environment = std::vector<std::string>{"GREETING=there"};
    launch.input = inRead.Get();
    launch.output = outWrite.Get();
    const tvx::Launched launched = tvx::LaunchChild(launch);
    ASSERT_GT(launched.pid, 0);
    ASSERT_EQ(launched.startError, 0);
    inRead.Reset();
    // The parent drops its copies of the child's pipe ends; while outWrite stays open here, the
    // read loop below would never see end of file.
    outWrite.Reset();
    ASSERT_EQ(write(inWrite.Get(), "hello\n", 6), 6);
    inWrite.Reset();
    std::string said;
    char buffer[64];
    ssize_t n;
    while ((n = read(outRead.Get(), buffer, sizeof buffer)) > 0)
        said.append(buffer, size_t(n));
    EXPECT_EQ(said, "hello there\n");
    EXPECT_EQ(ExitCodeOf(launched.pid), 0);
}

// What a detached program saw of itself, written where the test can read it once it ran.
std::string ReadWhenWritten(const std::filesystem::path& path) {
    // Polls for up to 500 × 10 ms, five seconds in all.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::string text;
        if (in && std::getline(in, text) && !text.empty())
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST(LaunchDetached, RunsTheProgramOutsideOurSessionAndDescriptors) {
    // The pid in the name keeps concurrent runs of the test from sharing one file.
    const std::filesystem::path seen = std::filesystem::temp_directory_path() /
                                       ("tvx-launch-detached-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(seen);
    // A descriptor of ours without close-on-exec, which the program must not hold.
    const tvx::UniqueFd ours(open("/dev/null", O_RDONLY));
    ASSERT_TRUE(ours.IsOpen());
    // The descriptor number is written into the script, which looks for /proc/$$/fd/<n> to tell
    // whether the program still holds it.
    const std::string fd = std::to_string(ours.Get());
    ChildLaunch launch;
    // The sixth field of /proc/$$/stat is the session id. The line goes to a .part file and is
    // then renamed, so the reader never sees a half-written line.
    launch.argv = {"/bin/sh", "-c",
                   "sleep 0.2; s=$(cut -d' ' -f6 /proc/$$/stat); "
                   "if [ -e /proc/$$/fd/" +
                       fd +
                       " ]; then h=held; else h=free; fi; "
                       "echo \"$s $h\" > '" +
                       seen.string() + ".part' && mv '" + seen.string() + ".part' '" +
                       seen.string() + "'"};
    // Returns 0 once the program has started, or else the errno that stopped it.
    ASSERT_EQ(tvx::LaunchDetached(launch), 0);
    // Nothing of it is ours to reap: the program runs on after the launch returned.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    // ECHILD means this process has no children at all, not merely none that have exited.
    EXPECT_EQ(errno, ECHILD);
    const std::string text = ReadWhenWritten(seen);
    std::filesystem::remove(seen);
    ASSERT_FALSE(text.empty()) << "the detached program did not run";
    EXPECT_NE(text.substr(0, text.find(' ')), std::to_string(getsid(0))) << text;
    EXPECT_EQ(text.substr(text.find(' ') + 1), "free") << text;
}

TEST(LaunchDetached, SaysWhyAProgramCannotRun) {
    ChildLaunch launch;
    launch.argv = {"/nonexistent/xdg-open", "https://example.invalid/"};
    EXPECT_EQ(tvx::LaunchDetached(launch), ENOENT);
    // Even a failed launch leaves no child behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

} // namespace

namespace {

// What came before, read again: a program given the bytes as its input reads exactly them and
// then the end, in place of the process that held them (its id kept).
TEST(ReplaceProcess, RunsTheProgramWithTheBytesAsItsInput) {
    // The explicit length keeps the embedded NUL. With the 300000 further bytes the total is
    // 300016, and wc -c must report exactly that.
    const std::string bytes = std::string("frames\0and more\n", 16) + std::string(300000, 'x');
    tvx::UniqueFd input, outRead, outWrite;
    ASSERT_TRUE(tvx::MakeBytesInput(bytes, input));
    EXPECT_GT(input.Get(), STDERR_FILENO);
    // The descriptor sits above the standard streams and is closed on exec. The program still
    // reads the bytes, so ReplaceProcess gives them to it as standard input.
    EXPECT_NE(fcntl(input.Get(), F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_TRUE(tvx::MakePipe(outRead, outWrite));
    // $$ matches the forked child's pid only if the shell replaced that process rather than
    // starting a new one.
    const std::vector<std::string> argv = {"/bin/sh", "-c", "echo $$; wc -c; cat >/dev/null"};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (dup2(outWrite.Get(), STDOUT_FILENO) < 0)
            _exit(90);
        tvx::ReplaceProcess(argv, input.Get());
        // Reached only if ReplaceProcess returned, so exit code 91 marks a failed replacement.
        _exit(91);
    }
    // With the parent's writer closed, the read loop ends as soon as the shell exits.
    outWrite.Reset();
    std::string said;
    char buffer[64];
    ssize_t n;
    while ((n = read(outRead.Get(), buffer, sizeof buffer)) > 0)
        said.append(buffer, size_t(n));
    EXPECT_EQ(ExitCodeOf(child), 0);
    EXPECT_EQ(said, std::to_string(child) + "\n" + std::to_string(bytes.size()) + "\n");
}

TEST(ReplaceProcess, SaysWhyAProgramCannotRun) {
    // This runs in the test process itself, so it can only return by failing.
    EXPECT_EQ(tvx::ReplaceProcess({"/nonexistent/ffmpeg"}), ENOENT);
}

} // namespace
