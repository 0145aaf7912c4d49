#include "ffvantor/SupervisedChild.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::ffvantor {
namespace {

void Say(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

// In the child between fork and exec.
[[noreturn]] void RunInChild(char* const* argv, pid_t parent, const sigset_t& mask,
                             const struct sigaction& childAction) {
    // Killed with us, even when we are killed with SIGKILL and pass nothing on. The signal
    // follows the thread that forked, not the process: this program forks from its only thread,
    // which lives until the program ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127); // we were gone before the request took effect
    sigaction(SIGCHLD, &childAction, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    execv(argv[0], argv);
    Say(std::string("ffvantor: error: cannot run ") + argv[0] + ": " + std::strerror(errno) + "\n");
    _exit(127);
}

} // namespace

StopSignals::StopSignals() {
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    sigaddset(&stops, SIGQUIT);
    watched = stops;
    sigaddset(&watched, SIGCHLD);
    // A parent that ignores SIGCHLD would have its children reaped for it; ours must be waited
    // for to learn its exit status.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGCHLD, &defaults, &previousChildAction);
    sigprocmask(SIG_BLOCK, &watched, &previousMask);
}

StopSignals::~StopSignals() {
    while (TakeStop() != 0) {
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGCHLD, &previousChildAction, nullptr);
}

int StopSignals::TakeStop() {
    const timespec now{0, 0};
    for (;;) {
        const int signal = sigtimedwait(&stops, nullptr, &now);
        if (signal > 0)
            return signal;
        if (errno != EINTR)
            return 0;
    }
}

int StopSignals::WaitForStop(int wake) {
    const int stopped = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
    while (stopped >= 0) {
        pollfd ready[2] = {{stopped, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A stop that came with the wake-up is still a stop.
        signalfd_siginfo info{};
        const bool gotStop = read(stopped, &info, sizeof info) == ssize_t(sizeof info);
        if (gotStop || ready[1].revents != 0) {
            close(stopped);
            return gotStop ? int(info.ssi_signo) : 0;
        }
    }
    if (stopped >= 0)
        close(stopped);
    // Without a descriptor to wait on, or a wait that failed: look for a stop now and then.
    for (;;) {
        const timespec pause{0, 50 * 1000 * 1000};
        const int signal = sigtimedwait(&stops, nullptr, &pause);
        if (signal > 0)
            return signal;
        pollfd woken{wake, POLLIN, 0};
        if (poll(&woken, 1, 0) > 0)
            return 0;
    }
}

SupervisedRun RunSupervised(const std::vector<std::string>& argv, StopSignals& signals) {
    SupervisedRun run;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        run.startError = errno;
        return run;
    }
    if (child == 0)
        RunInChild(args.data(), parent, signals.PreviousMask(), signals.PreviousChildAction());
    run.started = true;

    for (;;) {
        siginfo_t info{};
        const int signal = sigwaitinfo(&signals.Watched(), &info);
        if (signal < 0 && errno == EINTR)
            continue;
        if (signals.IsStop(signal)) {
            run.stopSignal = signal;
            kill(child, signal);
            continue;
        }
        // SIGCHLD (or a failed wait, which a blocking waitpid below covers).
        int status = 0;
        const pid_t done = waitpid(child, &status, signal < 0 ? 0 : WNOHANG);
        if (done == child) {
            run.exitCode = ExitCodeOf(status);
            return run;
        }
        if (done < 0 && errno != EINTR) {
            run.exitCode = 1;
            return run;
        }
    }
}

} // namespace tvx::ffvantor
