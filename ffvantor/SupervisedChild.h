#pragma once

// ffmpeg run as a child of the encoder, for the lines whose output the encoder finishes itself:
// it shares our standard input, output and error and our process group, gets every stop signal
// we get, and never outlives us.

#include <csignal>
#include <string>
#include <vector>

namespace tvx::ffvantor {

// While it lives, SIGTERM, SIGINT, SIGHUP and SIGQUIT do not end this program: they are taken one
// at a time (and passed on to the child, or make the work after it stop). Made before any thread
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

struct SupervisedRun {
    bool started = false; // false: the child could not be made (errno in startError)
    int startError = 0;
    int exitCode = 0;   // the child's exit status; 128 + the signal when a signal ended it
    int stopSignal = 0; // the last stop signal passed on to the child, 0 when none came
};

// Starts argv[0] (a path) with argv and waits for it to end, passing on each stop signal.
// A program that cannot be run is reported on standard error, as exit code 127.
SupervisedRun RunSupervised(const std::vector<std::string>& argv, StopSignals& signals);

} // namespace tvx::ffvantor
