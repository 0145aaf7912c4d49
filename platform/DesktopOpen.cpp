#include "platform/DesktopOpen.h"

#include "platform/ExecutableSearch.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tvx {

namespace {

std::mutex& OpenerMutex() {
    static std::mutex mutex;
    return mutex;
}

DesktopOpener& Opener() {
    static DesktopOpener opener;
    return opener;
}

[[noreturn]] void ChildFails(int statusPipe) {
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(statusPipe, &error, sizeof error);
    ::_exit(127);
}

// The opener's own process: default signal handling, no signal blocked, its own session (a
// Ctrl-C meant for the host's terminal does not reach the browser it starts), standard input
// from /dev/null and none of our descriptors beyond the standard three.
[[noreturn]] void ExecOpener(const char* program, char* const* argv, int devNull, int statusPipe) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr); // fails harmlessly for SIGKILL, SIGSTOP
    ::setsid();
    if (::dup2(devNull, STDIN_FILENO) < 0)
        ChildFails(statusPipe);
    // Close-on-exec, not closed: the status pipe must stay open until the exec succeeds.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program, argv, environ);
    ChildFails(statusPipe);
}

// Starts the opener as a grandchild that the system adopts: the short-lived child between us
// exits at once and is reaped here, so the caller (the GUI thread) never waits for the opener,
// which may stay with the application it started, and nothing of it is left to reap.
bool DefaultOpen(const std::string& target) {
    if (target.empty())
        return false;
    // Everything the children need is made before the fork: between fork and exec they may only
    // make calls that are safe in a copy of a threaded process.
    const std::string program = FindExecutableOnPath("xdg-open");
    if (program.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string name = "xdg-open";
    std::vector<char*> argv{name.data(), const_cast<char*>(target.c_str()), nullptr};
    UniqueFd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    UniqueFd statusRead;
    UniqueFd statusWrite;
    if (!devNull.IsOpen() || !MakePipe(statusRead, statusWrite))
        return false;

    // No signal may come between the fork and the children's own signal settings.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = ::fork();
    if (child == 0) {
        const pid_t grandchild = ::_Fork();
        if (grandchild == 0)
            ExecOpener(program.c_str(), argv.data(), devNull.Get(), statusWrite.Get());
        if (grandchild < 0)
            ChildFails(statusWrite.Get());
        ::_exit(0);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    statusWrite.Reset();
    if (child < 0) {
        errno = forkError;
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Ends as soon as the opener runs (its exec closes the pipe) or could not be started.
    int childError = 0;
    ssize_t n = 0;
    do {
        n = ::read(statusRead.Get(), &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childError)) {
        errno = childError;
        return false;
    }
    return true;
}

} // namespace

bool OpenWithDesktop(const std::string& target) {
    DesktopOpener opener;
    {
        std::lock_guard lock(OpenerMutex());
        opener = Opener();
    }
    return opener ? opener(target) : DefaultOpen(target);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener) {
    std::lock_guard lock(OpenerMutex());
    DesktopOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

} // namespace tvx
