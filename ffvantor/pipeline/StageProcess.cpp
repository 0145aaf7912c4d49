#include "ffvantor/pipeline/StageProcess.h"

#include "ffvantor/ChildLaunch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvx::ffvantor {
namespace {

// The signals a stage gets back at their defaults, whatever ffvantor does with them; the stop
// signals among them stay blocked.
constexpr int kDefaultSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int kBlockedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The running stages, for a stop, as many as run. A stage leaves the list, under the lock, just
// before its child is reaped: until then the child's pid cannot belong to anyone else, so a stop
// never kills a stranger.
std::mutex stagesLock;
std::vector<pid_t> runningStages;
// A stage was let finish its output (under the lock): from then on a stop kills nothing.
bool stageFinishing = false;

void ListStage(pid_t pid) {
    std::lock_guard lock(stagesLock);
    runningStages.push_back(pid);
}

// Under the lock.
void UnlistStage(pid_t pid) {
    std::erase(runningStages, pid);
}

} // namespace

StageProcess::~StageProcess() {
    if (Running()) {
        Kill();
        Reap(true);
    }
}

bool StageProcess::Start(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, int input, int output,
                         std::string& error) {
    ChildLaunch launch;
    launch.argv = argv;
    launch.environment = environment;
    launch.input = input;
    launch.output = output;
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (const int signal : kDefaultSignals)
        launch.actions.emplace_back(signal, defaults);
    sigemptyset(&launch.mask);
    for (const int signal : kBlockedSignals)
        sigaddset(&launch.mask, signal);

    const Launched launched = LaunchChild(launch, [this](pid_t pid) {
        pid_ = pid;
        reaped_ = false;
        ListStage(pid);
    });
    if (launched.pid < 0) {
        error = std::string("cannot start ") + program + ": " + std::strerror(launched.forkError);
        return false;
    }
    if (launched.startError != 0) {
        Reap(true);
        error = "cannot run " + program + ": " + std::strerror(launched.startError);
        return false;
    }
    return true;
}

bool StageProcess::Reap(bool block) {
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
        std::lock_guard lock(stagesLock);
        UnlistStage(pid_);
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

int StageProcess::Wait() {
    Reap(true);
    return exitCode_;
}

bool StageProcess::WaitFor(int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto pause = std::chrono::milliseconds(1);
    while (!Reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

void StageProcess::Kill() {
    if (!Running())
        return;
    killedHere_ = true;
    kill(pid_, SIGKILL);
}

void StageProcess::LetFinish(const std::function<void()>& tell) {
    std::lock_guard lock(stagesLock);
    stageFinishing = true;
    tell();
}

StagesStopped StopRunningStages() {
    StagesStopped stopped;
    std::vector<pid_t> killed;
    {
        std::lock_guard lock(stagesLock);
        // Once told to finish, a stage is left to it: killed half-way through writing the end of
        // its output, it could leave a file that looks complete but is not.
        stopped.finishing = stageFinishing;
        for (const pid_t pid : runningStages) {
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

void IgnoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace tvx::ffvantor
