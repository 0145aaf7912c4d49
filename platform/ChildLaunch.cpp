#include "platform/ChildLaunch.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tvx {
namespace {

[[noreturn]] void ChildFails(int statusPipe, int error) {
    [[maybe_unused]] const ssize_t ignored = write(statusPipe, &error, sizeof error);
    _exit(127);
}

// The program's arguments and environment as execve takes them, made before the fork.
struct Program {
    explicit Program(const ChildLaunch& launch)
        : args(ExecPointers(launch.argv)),
          env(launch.environment ? ExecPointers(*launch.environment) : std::vector<char*>()),
          environment(launch.environment ? env.data() : environ) {}

    std::vector<char*> args;
    std::vector<char*> env;
    char* const* environment;
};

// The child's side between fork and exec. `parent` is the process whose death kills the child;
// 0 for a detached one, which outlives us and leaves our session and descriptors behind.
[[noreturn]] void RunProgram(const ChildLaunch& launch, const Program& program, pid_t parent,
                             int statusPipe) {
    for (const auto& [signal, action] : launch.actions)
        sigaction(signal, &action, nullptr); // fails harmlessly for SIGKILL and SIGSTOP
    if (parent == 0) {
        setsid();
        // Close-on-exec, not closed: the status pipe must stay open until the exec succeeds.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    } else {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            ChildFails(statusPipe, errno);
        if (getppid() != parent)
            ChildFails(statusPipe, ESRCH); // the parent was gone before the request took effect
    }
    if (launch.input >= 0 && dup2(launch.input, STDIN_FILENO) < 0)
        ChildFails(statusPipe, errno);
    if (launch.output >= 0 && dup2(launch.output, STDOUT_FILENO) < 0)
        ChildFails(statusPipe, errno);
    sigprocmask(SIG_SETMASK, &launch.mask, nullptr);
    execve(program.args[0], program.args.data(), program.environment);
    ChildFails(statusPipe, errno);
}

// What a launch makes before its fork: the program as execve takes it and the pipe a failed exec
// is reported through (both ends above the standard streams, which the child's dup2 calls
// replace). Every signal stays blocked from then until the fork is done, so that none falls
// between the fork and the child's own signal settings.
class BeforeFork {
public:
    explicit BeforeFork(const ChildLaunch& launch) : program(launch) {
        if (!MakePipe(statusRead_, statusWrite_)) {
            error = errno;
            return;
        }
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
        blocked_ = true;
    }
    BeforeFork(const BeforeFork&) = delete;
    BeforeFork& operator=(const BeforeFork&) = delete;
    ~BeforeFork() { ForkDone(); }

    int StatusPipe() const { return statusWrite_.Get(); }
    // In the parent, once the fork is done: the signals as they were, and our copy of the pipe's
    // write end closed so that a read sees the child's exec.
    void ForkDone() {
        if (blocked_)
            pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        blocked_ = false;
        statusWrite_.Reset();
    }
    // What the child reported before its exec closed the pipe: 0 when the exec succeeded.
    int StartError() const {
        int childError = 0;
        ssize_t n;
        do {
            n = read(statusRead_.Get(), &childError, sizeof childError);
        } while (n < 0 && errno == EINTR);
        return n == ssize_t(sizeof childError) ? childError : 0;
    }

    const Program program;
    int error = 0; // why nothing could be prepared

private:
    UniqueFd statusRead_, statusWrite_;
    sigset_t previous_{};
    bool blocked_ = false;
};

} // namespace

std::vector<char*> ExecPointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

Launched LaunchChild(const ChildLaunch& launch, const std::function<void(pid_t)>& listed) {
    Launched launched;
    BeforeFork prepared(launch);
    if (prepared.error != 0) {
        launched.forkError = prepared.error;
        return launched;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        RunProgram(launch, prepared.program, parent, prepared.StatusPipe());
    const int forkError = errno;
    if (pid > 0 && listed)
        listed(pid);
    prepared.ForkDone();
    if (pid < 0) {
        launched.forkError = forkError;
        return launched;
    }
    launched.pid = pid;
    launched.startError = prepared.StartError();
    return launched;
}

int ReplaceProcess(const std::vector<std::string>& argv, int input) {
    if (input >= 0 && input != STDIN_FILENO && dup2(input, STDIN_FILENO) < 0)
        return errno;
    std::vector<char*> args = ExecPointers(argv);
    execv(args[0], args.data());
    return errno;
}

int LaunchDetached(const ChildLaunch& launch) {
    BeforeFork prepared(launch);
    if (prepared.error != 0)
        return prepared.error;
    const pid_t child = fork();
    if (child == 0) {
        // _Fork, not fork: no fork handlers run in a copy of a threaded process.
        const pid_t grandchild = _Fork();
        if (grandchild == 0)
            RunProgram(launch, prepared.program, 0, prepared.StatusPipe());
        if (grandchild < 0)
            ChildFails(prepared.StatusPipe(), errno);
        _exit(0);
    }
    const int forkError = errno;
    prepared.ForkDone();
    if (child < 0)
        return forkError;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Ends as soon as the program runs (its exec closes the pipe) or could not be started.
    return prepared.StartError();
}

} // namespace tvx
