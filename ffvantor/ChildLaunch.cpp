/*
 * Forks a child that takes the given signal actions, standard input and output, signal mask and
 * environment, then execs the program, and reports the pid or the errno of a failed fork or exec.
 * Every signal stays blocked from just before the fork until the `listed` callback has seen the
 * pid, so the child cannot run one of the parent's handlers before it installs its own actions.
 * The parent then waits on the status pipe: end of file means the exec succeeded, and a whole int
 * is the child's errno.
 */
#include "ffvantor/ChildLaunch.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

namespace tvx::ffvantor {
namespace {

// Passes errno to the parent as a raw int, then leaves with 127 through _exit, which runs no
// atexit handlers and flushes none of the stdio buffers the fork copied.
[[noreturn]] void ChildFails(int statusPipe, int error) {
    [[maybe_unused]] const ssize_t ignored = write(statusPipe, &error, sizeof error);
    _exit(127);
}

// Builds the null-terminated array execve expects; the pointers point into `texts`, which must
// outlive the exec.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Launched LaunchChild(const ChildLaunch& launch, const std::function<void(pid_t)>& listed) {
    Launched launched;
    std::vector<char*> args = Pointers(launch.argv);
    std::vector<char*> env;
    if (launch.environment)
        env = Pointers(*launch.environment);
    // With no environment given, the child inherits the current one.
    char* const* environment = launch.environment ? env.data() : environ;

    // The child reports a failed exec through this pipe; a successful exec closes it. Both ends
    // stay above the standard streams, which the child's dup2 calls replace.
    UniqueFd statusRead, statusWrite;
    if (!MakePipe(statusRead, statusWrite)) {
        launched.forkError = errno;
        return launched;
    }
    const int status[2] = {statusRead.Get(), statusWrite.Get()};
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [signal, action] : launch.actions)
            sigaction(signal, &action, nullptr);
        // Asks for SIGKILL when the parent ends; the getppid check below covers a parent that
        // ended before this request took effect.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            ChildFails(status[1], errno);
        if (getppid() != parent)
            ChildFails(status[1], ESRCH); // the parent was gone before the request took effect
        if (launch.input >= 0 && dup2(launch.input, STDIN_FILENO) < 0)
            ChildFails(status[1], errno);
        if (launch.output >= 0 && dup2(launch.output, STDOUT_FILENO) < 0)
            ChildFails(status[1], errno);
        sigprocmask(SIG_SETMASK, &launch.mask, nullptr);
        execve(args[0], args.data(), environment);
        ChildFails(status[1], errno);
    }
    // errno is saved at once, because the callback and the mask calls below may change it before
    // the fork failure is reported.
    const int forkError = errno;
    if (pid > 0 && listed)
        listed(pid);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The parent's write end must close here, or the read below would never see end of file after
    // a successful exec.
    statusWrite.Reset();
    if (pid < 0) {
        launched.forkError = forkError;
        return launched;
    }
    launched.pid = pid;
    int childError = 0;
    ssize_t n;
    // A read of 0 bytes means the exec succeeded, so startError stays 0; EINTR only repeats the
    // read.
    do {
        n = read(status[0], &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    if (n == ssize_t(sizeof childError))
        launched.startError = childError;
    return launched;
}

} // namespace tvx::ffvantor
