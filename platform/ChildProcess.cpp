#include "platform/ChildProcess.h"

#include "platform/ChildLaunch.h"
#include "platform/PollUntil.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tvx {
namespace {

// The encoder reads whole frames; a larger pipe lets a 4K frame go out in fewer wake-ups.
constexpr int kInputPipeSize = 1 << 20;

// Keeps errno across clean-up calls that may change it.
class ErrnoKeeper {
public:
    ErrnoKeeper() : saved(errno) {}
    ~ErrnoKeeper() { errno = saved; }

private:
    int saved;
};

// Owns the spawn attributes and file actions for the length of one spawn.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool actionsReady = false;
    bool attributesReady = false;
    ~SpawnSetup() {
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesReady)
            posix_spawnattr_destroy(&attributes);
    }
};

int Prepare(SpawnSetup& setup, int childInput, int childError) {
    if (int rc = posix_spawn_file_actions_init(&setup.actions))
        return rc;
    setup.actionsReady = true;
    if (int rc = posix_spawn_file_actions_adddup2(&setup.actions, childInput, STDIN_FILENO))
        return rc;
    if (int rc = posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null",
                                                  O_WRONLY, 0))
        return rc;
    if (int rc = posix_spawn_file_actions_adddup2(&setup.actions, childError, STDERR_FILENO))
        return rc;
    if (int rc = posix_spawnattr_init(&setup.attributes))
        return rc;
    setup.attributesReady = true;
    // Its own process group, so that a kill reaches whatever the child started; signals back
    // to their defaults and none blocked, whatever the host did to its own.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGTERM);
    if (int rc = posix_spawnattr_setsigmask(&setup.attributes, &none))
        return rc;
    if (int rc = posix_spawnattr_setsigdefault(&setup.attributes, &defaults))
        return rc;
    if (int rc = posix_spawnattr_setpgroup(&setup.attributes, 0))
        return rc;
    return posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Blocks SIGPIPE on this thread for its lifetime; a SIGPIPE raised meanwhile by our own write
// is taken back before the mask is restored, so it never reaches the host.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &previous);
    }
    ~SigpipeBlock() {
        ErrnoKeeper keep;
        if (raised && !alreadyPending) {
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    void NoteRaised() { raised = true; }

private:
    sigset_t pipeSet;
    sigset_t previous;
    bool alreadyPending = false;
    bool raised = false;
};

// One process's process group and processor time (user + system, in clock ticks) from its
// /proc stat line; false when it is gone or the line cannot be read.
bool ReadProcessStat(const char* pid, pid_t& group, unsigned long long& ticks) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    UniqueFd file(open(path, O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return false;
    char line[1024];
    const ssize_t n = read(file.Get(), line, sizeof line - 1);
    if (n <= 0)
        return false;
    line[n] = '\0';
    // The command name in parentheses may hold anything: the fields follow its last ')'.
    const char* after = std::strrchr(line, ')');
    if (after == nullptr)
        return false;
    // Fields from 3 on: state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt,
    // cmajflt, utime, stime.
    char state = 0;
    long parent = 0, pgrp = 0;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(after + 1, " %c %ld %ld %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state,
                    &parent, &pgrp, &user, &system) != 5)
        return false;
    group = static_cast<pid_t>(pgrp);
    ticks = user + system;
    return true;
}

} // namespace

ChildProcess::~ChildProcess() {
    ErrnoKeeper keep;
    input.Reset();
    if (Running())
        KillAndReap();
    error.Reset();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, StartStep& failedStep) {
    failedStep = StartStep::None;
    if (pid > 0 || argv.empty()) {
        failedStep = StartStep::Spawn;
        errno = argv.empty() ? ENOENT : EBUSY;
        return false;
    }
    UniqueFd childInput, inputWrite, errorRead, childError;
    if (!MakePipe(childInput, inputWrite)) {
        failedStep = StartStep::InputPipe;
        return false;
    }
    // A larger pipe is a speed-up only: a system that refuses it still works.
    fcntl(inputWrite.Get(), F_SETPIPE_SZ, kInputPipeSize);
    if (!MakePipe(errorRead, childError)) {
        failedStep = StartStep::ErrorPipe;
        return false;
    }

    std::vector<char*> args = ExecPointers(argv);

    SpawnSetup setup;
    int rc = Prepare(setup, childInput.Get(), childError.Get());
    pid_t started = -1;
    if (rc == 0)
        rc =
            posix_spawn(&started, args[0], &setup.actions, &setup.attributes, args.data(), environ);
    if (rc != 0) {
        failedStep = StartStep::Spawn;
        errno = rc;
        return false;
    }
    pid = started;
    reaped = false;
    // Our copies of the child's ends go now: the child's end of its input must close with the
    // child, and its standard error must end when the child exits.
    childInput.Reset();
    childError.Reset();
    // Writes wait in poll, so that a child that stopped reading cannot hang us forever.
    const int flags = fcntl(inputWrite.Get(), F_GETFL);
    if (flags >= 0)
        fcntl(inputWrite.Get(), F_SETFL, flags | O_NONBLOCK);
    input = std::move(inputWrite);
    error = std::move(errorRead);
    return true;
}

bool ChildProcess::WriteAll(const void* data, size_t count, size_t& written,
                            std::chrono::milliseconds stallLimit) {
    return Send(data, count, written, stallLimit, false);
}

bool ChildProcess::LendAll(const void* data, size_t count, size_t& written,
                           std::chrono::milliseconds stallLimit) {
    return Send(data, count, written, stallLimit, true);
}

size_t ChildProcess::InputCapacity() const {
    if (!input.IsOpen())
        return 0;
    const int size = fcntl(input.Get(), F_GETPIPE_SZ);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

bool ChildProcess::Send(const void* data, size_t count, size_t& written,
                        std::chrono::milliseconds stallLimit, bool lend) {
    written = 0;
    if (!input.IsOpen()) {
        errno = EBADF;
        return false;
    }
    SigpipeBlock block;
    const auto* bytes = static_cast<const char*>(data);
    auto lastProgress = std::chrono::steady_clock::now();
    while (written < count) {
        ssize_t n;
        if (lend) {
            iovec pages{const_cast<char*>(bytes + written), count - written};
            n = vmsplice(input.Get(), &pages, 1, SPLICE_F_NONBLOCK);
            // A system or a memory that cannot be lent is copied instead.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EPIPE) {
                lend = false;
                continue;
            }
        } else {
            n = write(input.Get(), bytes + written, count - written);
        }
        if (n > 0) {
            written += static_cast<size_t>(n);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            block.NoteRaised();
            return false;
        }
        if (n < 0 && errno != EAGAIN)
            return false;
        const auto waited = std::chrono::steady_clock::now() - lastProgress;
        if (waited >= stallLimit) {
            errno = ETIMEDOUT;
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(stallLimit - waited);
        pollfd target{input.Get(), POLLOUT, 0};
        const int ready =
            poll(&target, 1, static_cast<int>(std::min<int64_t>(left.count() + 1, 1000)));
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return true;
}

bool ChildProcess::CloseInput() {
    return input.Reset();
}

ptrdiff_t ChildProcess::ReadError(void* buffer, size_t size) {
    if (!error.IsOpen()) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t n = read(error.Get(), buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

ptrdiff_t ChildProcess::ReadError(void* buffer, size_t size, std::chrono::milliseconds wait) {
    if (!error.IsOpen()) {
        errno = EBADF;
        return -1;
    }
    pollfd source{error.Get(), POLLIN, 0};
    const int ready = poll(&source, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        errno = EAGAIN;
        return -1;
    }
    if (ready < 0)
        return -1;
    return ReadError(buffer, size);
}

std::optional<std::chrono::nanoseconds> ChildProcess::GroupCpuTime() const {
    if (!Running())
        return std::nullopt;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return std::nullopt;
    unsigned long long total = 0;
    bool childSeen = false;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        pid_t group = 0;
        unsigned long long ticks = 0;
        if (!ReadProcessStat(entry->d_name, group, ticks) || group != pid)
            continue;
        total += ticks;
        childSeen = childSeen || std::atol(entry->d_name) == pid;
    }
    closedir(folder);
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!childSeen || perSecond <= 0)
        return std::nullopt;
    return std::chrono::nanoseconds(static_cast<int64_t>(total * (1000000000ull / perSecond)));
}

bool ChildProcess::CloseError() {
    std::lock_guard lock(errorCloseMutex);
    return error.Reset();
}

bool ChildProcess::ErrorWritersGone() const {
    std::lock_guard lock(errorCloseMutex);
    if (!error.IsOpen())
        return true;
    // A pipe whose every write end is closed reports a hang-up, even with bytes still to read.
    pollfd source{error.Get(), 0, 0};
    int ready = 0;
    do {
        ready = poll(&source, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (source.revents & POLLHUP) != 0;
}

bool ChildProcess::Reap(bool block) {
    if (reaped)
        return true;
    if (pid <= 0)
        return false;
    for (;;) {
        int waitStatus = 0;
        const pid_t done = waitpid(pid, &waitStatus, block ? 0 : WNOHANG);
        if (done == pid) {
            status = waitStatus;
            reaped = true;
            return true;
        }
        if (done == 0)
            return false;
        if (errno == EINTR)
            continue;
        // ECHILD: someone else reaped it (a host that reaps all children). Nothing to wait for.
        status = 0;
        reaped = true;
        return true;
    }
}

bool ChildProcess::Wait(std::optional<std::chrono::milliseconds> bound) {
    if (!bound)
        return Reap(true);
    // The child's process descriptor wakes the wait the moment it ends: every encoder child a
    // render waits for would otherwise be seen up to one pause late. Where the system has none,
    // or the child is already reaped, the wait polls.
    const UniqueFd ended(pid > 0 && !reaped ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0))
                                            : -1);
    if (!ended.IsOpen())
        return PollUntil(*bound, [this] { return Reap(false); });
    const auto deadline = std::chrono::steady_clock::now() + *bound;
    for (;;) {
        if (Reap(false))
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd ending{ended.Get(), POLLIN, 0};
        poll(&ending, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
    }
}

void ChildProcess::KillAndReap() {
    if (!Running())
        return;
    // The group first, so that nothing the child started keeps our pipes open; the child
    // itself too, in case it left its group.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    Reap(true);
}

void ChildProcess::KillGroup() {
    if (pid > 0)
        kill(-pid, SIGKILL);
}

std::optional<int> ChildProcess::ExitCode() const {
    if (!reaped)
        return std::nullopt;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

bool ChildProcess::KilledBySignal() const {
    return reaped && WIFSIGNALED(status);
}

} // namespace tvx
