#pragma once

#include <csignal>

namespace tvx::ffvantor {

// While it lives, SIGTERM, SIGINT, SIGHUP and SIGQUIT do not end this program: they are taken one
// at a time (they kill a child that has not finished its output, or make the work after it stop;
// the children run with them blocked). Made before any thread
// starts, so that every thread inherits the blocked signals and none of them is ended by one.
class StopSignals {
public:
    StopSignals();
    // Signals that came too late to stop anything are dropped, then the old mask returns.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop signal that arrived since the last look (taken now), or 0.
    int TakeStop();
    // Waits for a stop signal (taken and returned) or for `wake` to become readable (0), for a
    // thread that watches while others work.
    int WaitForStop(int wake);
    bool IsStop(int signal) const { return sigismember(&stops, signal) == 1; }

    const sigset_t& Stops() const { return stops; }
    const sigset_t& Watched() const { return watched; } // the stops and SIGCHLD
    // What the child gets back before it runs its program.
    const sigset_t& PreviousMask() const { return previousMask; }
    const struct sigaction& PreviousChildAction() const { return previousChildAction; }

private:
    sigset_t stops; // SIGTERM, SIGINT, SIGHUP, SIGQUIT
    sigset_t watched;
    sigset_t previousMask;
    struct sigaction previousChildAction;
};

// Ends this program by `signal` (a stop it took), as the signal would have ended it untaken, so
// that whoever started it, a shell included, sees it stopped by that signal.
[[noreturn]] void EndBySignal(int signal);

} // namespace tvx::ffvantor
