#include "ffvantor/SupervisedChild.h"

#include "ffvantor/ChildLaunch.h"
#include "ffvantor/Say.h"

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

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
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
    ChildLaunch launch;
    launch.argv = argv;
    // The child gets back what this program had before the stop signals were taken over. Killed
    // with us, even when we are killed with SIGKILL and pass nothing on: the kill follows the
    // thread that forked, and this program forks from its only thread, which lives to its end.
    launch.actions.emplace_back(SIGCHLD, signals.PreviousChildAction());
    launch.mask = signals.PreviousMask();
    const Launched launched = LaunchChild(launch);
    if (launched.pid < 0) {
        run.startError = launched.forkError;
        return run;
    }
    const pid_t child = launched.pid;
    run.started = true;
    if (launched.startError != 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        SayError("cannot run " + argv.front() + ": " + std::strerror(launched.startError));
        run.exitCode = 127;
        return run;
    }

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
