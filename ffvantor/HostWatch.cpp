#include "ffvantor/HostWatch.h"

#include "ffvantor/Say.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tvx::ffvantor {
namespace {

// How often the watcher looks at its encoder's parent where the system cannot wake it.
constexpr int kPollMs = 500;

int OpenProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The parent of `pid` as /proc tells it; -1 when it cannot be read.
pid_t ParentOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char line[512];
    const ssize_t n = read(fd, line, sizeof line - 1);
    close(fd);
    if (n <= 0)
        return -1;
    line[n] = '\0';
    const char* after = std::strrchr(line, ')');
    int parent = -1;
    if (after == nullptr || std::sscanf(after + 1, " %*c %d", &parent) != 1)
        return -1;
    return parent;
}

// Closes every descriptor but `keep` (-1: none kept). The kernel closes them in one call where
// it can; an older kernel without it gets them closed one by one, up to the descriptor limit.
void CloseAllBut(int keep) {
    const auto closeFrom = [](unsigned first, unsigned last) {
        if (first > last)
            return;
        if (close_range(first, last, 0) == 0)
            return;
        long limit = sysconf(_SC_OPEN_MAX);
        if (limit < 0 || limit > 65536)
            limit = 65536;
        for (long fd = first; fd <= static_cast<long>(std::min<unsigned>(last, unsigned(limit)));
             ++fd)
            close(static_cast<int>(fd));
    };
    if (keep < 0) {
        closeFrom(0, ~0U);
        return;
    }
    if (keep > 0)
        closeFrom(0, unsigned(keep) - 1);
    closeFrom(unsigned(keep) + 1, ~0U);
}

// The watcher's whole life: wait for the host's end, then end the encoder's group (itself too).
[[noreturn]] void Watch(pid_t host, pid_t encoder, pid_t group, int hostHandle) {
    // Ends with the encoder: the parent-death signal follows the encoder's only thread, which
    // becomes the encoder program's main thread.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != encoder)
        _exit(0);
    // Nothing of the encoder's stays open here, so its pipes end when it does.
    CloseAllBut(hostHandle);
    if (hostHandle >= 0) {
        pollfd ended{hostHandle, POLLIN, 0};
        while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
        }
    } else {
        while (ParentOf(encoder) == host)
            usleep(kPollMs * 1000);
    }
    kill(-group, SIGKILL);
    _exit(0);
}

} // namespace

void EndWithTheHost() {
    const pid_t host = getppid();
    const pid_t encoder = getpid();
    const pid_t group = getpgrp();
    // Started by the system itself, or in a group of someone else's (a shell's job): nothing to
    // watch, nothing of ours to end.
    if (host <= 1 || group != encoder)
        return;
    const int hostHandle = OpenProcessHandle(host);
    if (getppid() != host) {
        // The host ended before it could be watched.
        kill(-group, SIGKILL);
    }
    const pid_t watcher = fork();
    if (watcher == 0)
        Watch(host, encoder, group, hostHandle);
    if (watcher < 0) {
        const int error = errno;
        SayWarning("cannot watch the host (" + SystemErrorText(error) +
                   "): this encoder may outlive it");
    }
    if (hostHandle >= 0)
        close(hostHandle);
}

} // namespace tvx::ffvantor
