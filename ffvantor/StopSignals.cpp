#include "ffvantor/StopSignals.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tvx::ffvantor {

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

void EndBySignal(int signal) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(signal, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached: every stop signal ends a process by default
}

} // namespace tvx::ffvantor
