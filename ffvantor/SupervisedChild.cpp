#include "ffvantor/SupervisedChild.h"

#include "ffvantor/Say.h"
#include "platform/PollUntil.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <vector>

namespace tvx::ffvantor {
namespace {

// The running children, for a stop, as many as run. A child leaves the list, under the lock, just
// before it is reaped: until then the child's pid cannot belong to anyone else, so a stop
// never kills a stranger.
std::mutex childrenLock;
std::vector<pid_t> runningChildren;
// A child was let finish its output (under the lock): from then on a stop kills nothing.
bool childFinishing = false;

void ListChild(pid_t pid) {
    std::lock_guard lock(childrenLock);
    runningChildren.push_back(pid);
}

// Under the lock.
void UnlistChild(pid_t pid) {
    std::erase(runningChildren, pid);
}

} // namespace

SupervisedChild::~SupervisedChild() {
    if (Running()) {
        Kill();
        Reap(true);
    }
}

bool SupervisedChild::Start(const ChildLaunch& launch, std::string& error) {
    const Launched launched = LaunchChild(launch, [this](pid_t pid) {
        pid_ = pid;
        reaped_ = false;
        ListChild(pid);
    });
    const std::string& program = launch.argv.front();
    if (launched.pid < 0) {
        error = "cannot start " + program + ": " + SystemErrorText(launched.forkError);
        return false;
    }
    if (launched.startError != 0) {
        Reap(true);
        error = "cannot run " + program + ": " + SystemErrorText(launched.startError);
        return false;
    }
    return true;
}

bool SupervisedChild::Reap(bool block) {
    if (reaped_ || pid_ <= 0)
        return true;
    siginfo_t info{};
    int rc;
    do {
        rc = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
    } while (rc < 0 && errno == EINTR);
    if (rc == 0 && info.si_pid == 0)
        return false; // still running
    int waitStatus = 0;
    pid_t done;
    {
        std::lock_guard lock(childrenLock);
        UnlistChild(pid_);
        do {
            done = waitpid(pid_, &waitStatus, 0);
        } while (done < 0 && errno == EINTR);
    }
    reaped_ = true;
    if (done != pid_)
        exitCode_ = 127; // reaped by someone else: nothing is known of how it ended
    else if (WIFSIGNALED(waitStatus))
        exitCode_ = 128 + WTERMSIG(waitStatus);
    else
        exitCode_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 127;
    return true;
}

int SupervisedChild::Wait() {
    Reap(true);
    return exitCode_;
}

bool SupervisedChild::WaitFor(int milliseconds) {
    return PollUntil(std::chrono::milliseconds(milliseconds), [this] { return Reap(false); });
}

void SupervisedChild::Kill() {
    if (!Running())
        return;
    killedHere_ = true;
    kill(pid_, SIGKILL);
}

void SupervisedChild::LetFinish(const std::function<void()>& tell) {
    std::lock_guard lock(childrenLock);
    childFinishing = true;
    tell();
}

ChildrenStopped StopRunningChildren() {
    ChildrenStopped stopped;
    std::vector<pid_t> killed;
    {
        std::lock_guard lock(childrenLock);
        // Once told to finish, a child is left to it: killed half-way through writing the end of
        // its output, it could leave a file that looks complete but is not.
        stopped.finishing = childFinishing;
        for (const pid_t pid : runningChildren) {
            if (!stopped.finishing && pid > 0 && kill(pid, SIGKILL) == 0)
                killed.push_back(pid);
        }
    }
    stopped.killed = int(killed.size());
    // Dead once waitable; left for the owner to reap (or already reaped by it).
    for (const pid_t pid : killed) {
        siginfo_t info{};
        while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    }
    return stopped;
}

SupervisedRun RunSupervised(const std::vector<std::string>& argv, StopSignals& signals, int input) {
    SupervisedRun run;
    ChildLaunch launch;
    launch.argv = argv;
    launch.input = input;
    // The child gets back what this program had before the stop signals were taken over, but for
    // the stops themselves, which stay for this program alone. Killed with us, even when we are
    // killed with SIGKILL: the kill follows the thread that forked, and this program forks from
    // its only thread, which lives to its end.
    launch.actions.emplace_back(SIGCHLD, signals.PreviousChildAction());
    launch.mask = signals.PreviousMask();
    sigorset(&launch.mask, &launch.mask, &signals.Stops());
    SupervisedChild child;
    std::string error;
    if (!child.Start(launch, error)) {
        SayError(error);
        run.exitCode = 127;
        return run;
    }
    for (;;) {
        siginfo_t info{};
        const int signal = sigwaitinfo(&signals.Watched(), &info);
        if (signal < 0 && errno == EINTR)
            continue;
        if (signals.IsStop(signal)) {
            // Killed at once, without the chance to write its trailer; a child that had already
            // ended (unreaped, it is still ours to kill) keeps the status it ended with.
            run.stopSignal = signal;
            child.Kill();
            run.exitCode = child.Wait();
            run.killed = run.exitCode == 128 + SIGKILL;
            return run;
        }
        // SIGCHLD, or a failed wait, which a blocking one covers.
        if (signal < 0 || child.Ended()) {
            run.exitCode = child.Wait();
            return run;
        }
    }
}

} // namespace tvx::ffvantor
