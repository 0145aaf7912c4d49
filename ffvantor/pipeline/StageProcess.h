#pragma once

// One ffmpeg of the stand-in's own pipeline: a child in ffvantor's process group (so that a kill
// of the group reaches it), killed by the system should ffvantor die without cleaning up, and
// killed and reaped when its owner goes. Started from the thread that lives longest (the main
// thread): the system's kill on ffvantor's death follows the thread that started the child.
// Standard error is shared with ffvantor, so that the child's own messages reach whoever reads
// ffvantor's.
//
// The stop signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT) stay blocked in the child: ffmpeg would
// take one as a request to finish its output early, and a stop sent to the whole process group
// (Ctrl-C in a terminal) would reach it before ffvantor could kill it. ffvantor alone decides:
// it kills the child on a stop, or lets it finish once every frame is handed over.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx::ffvantor {

class StageProcess {
public:
    StageProcess() = default;
    StageProcess(const StageProcess&) = delete;
    StageProcess& operator=(const StageProcess&) = delete;
    ~StageProcess();

    // Starts program (a path) with argv and the environment given as NAME=VALUE entries; input
    // and output, when not -1, become its standard input and output (otherwise it shares
    // ffvantor's). False with `error` telling why when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& argv,
               const std::vector<std::string>& environment, int input, int output,
               std::string& error);

    // Waits for the child to end and reaps it; its exit code, 128 + the signal when a signal
    // ended it.
    int Wait();
    // Waits at most `milliseconds`; false when the child still runs.
    bool WaitFor(int milliseconds);
    // Ends the child at once: it writes nothing more (a killed ffmpeg leaves no trailer, so its
    // output never looks complete). Reaped by the next Wait.
    void Kill();

    // Runs `tell` (what makes the child finish its output, such as ending its input) at a moment
    // no stop can fall into: a stop that comes before it kills the child, one that comes after
    // it leaves the child to finish (StopRunningStages).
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

struct StagesStopped {
    int killed = 0;         // stages killed before they finished
    bool finishing = false; // a stage was let finish its output: the stop is left to its owner
};

// ffvantor was asked to stop: kills every stage still running that was not let finish and waits
// until each is dead, so that none writes anything more. Safe while their owners wait for them.
StagesStopped StopRunningStages();

// A closed pipe is an error to report, never a signal that ends ffvantor.
void IgnoreBrokenPipes();

} // namespace tvx::ffvantor
