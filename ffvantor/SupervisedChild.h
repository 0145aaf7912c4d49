#pragma once

// A child of ffvantor: ffmpeg under the metadata pass, or the writer stage of the stand-in's own
// pipelines. It runs in ffvantor's process group (so that a kill of the group reaches it), is
// killed by the system should ffvantor die without cleaning up, and is killed and reaped when its
// owner goes. Started from the thread that lives longest (the main thread): the system's kill on
// ffvantor's death follows the thread that started the child. Standard error is shared with
// ffvantor, so that the child's own messages reach whoever reads ffvantor's.

#include "ffvantor/StopSignals.h"
#include "platform/ChildLaunch.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx::ffvantor {

class SupervisedChild {
public:
    SupervisedChild() = default;
    SupervisedChild(const SupervisedChild&) = delete;
    SupervisedChild& operator=(const SupervisedChild&) = delete;
    ~SupervisedChild();

    // Starts launch.argv[0] (a path). False with `error` telling why when it could not be started
    // or could not run its program.
    bool Start(const ChildLaunch& launch, std::string& error);

    // Waits for the child to end and reaps it; its exit code, 128 + the signal when a signal
    // ended it.
    int Wait();
    // Waits at most `milliseconds`; false when the child still runs.
    bool WaitFor(int milliseconds);
    // Whether the child has ended, reaping it if so; never waits.
    bool Ended() { return Reap(false); }
    // Ends the child at once: it writes nothing more (a killed ffmpeg leaves no trailer, so its
    // output never looks complete). Reaped by the next Wait.
    void Kill();
    // Runs `tell` (what makes the child finish its output, such as ending its input) at a moment
    // no stop can fall into: a stop that comes before it kills the child, one that comes after
    // it leaves the child to finish (StopRunningChildren).
    void LetFinish(const std::function<void()>& tell);

    bool Running() const { return pid_ > 0 && !reaped_; }
    bool KilledHere() const { return killedHere_; }
    int ExitCode() const { return exitCode_; }

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    bool reaped_ = false;
    bool killedHere_ = false;
    int exitCode_ = -1;
};

struct ChildrenStopped {
    int killed = 0;         // children killed before they finished
    bool finishing = false; // a child was let finish its output: the stop is left to its owner
};

// ffvantor was asked to stop: kills every child still running that was not let finish and waits
// until each is dead, so that none writes anything more. Safe while their owners wait for them.
ChildrenStopped StopRunningChildren();

struct SupervisedRun {
    int exitCode = 0;    // the child's exit status; 128 + the signal when a signal ended it
    int stopSignal = 0;  // the stop signal that came while the child ran, 0 when none came
    bool killed = false; // the stop killed the child before it ended by itself
};

// Starts argv[0] (a path) with argv (and `input`, unless -1, as its standard input) and waits for
// it to end. The child runs with the stop signals blocked, as the writer stage of ffvantor's own
// encoding does: ffmpeg takes a stop as a request to finish its output early, and a stop sent to
// the whole process group (Ctrl-C in a terminal) would reach it before ffvantor could decide. A
// stop that comes while it runs kills it, so that it leaves no output that passes for finished.
// A program that cannot be started or run is reported on standard error, as exit code 127.
SupervisedRun RunSupervised(const std::vector<std::string>& argv, StopSignals& signals,
                            int input = -1);

} // namespace tvx::ffvantor
