#pragma once

// Whether processes a test started (or that its encoders started) are gone. A process killed
// after its parent died waits, a zombie, for whoever adopted it: that counts as ended, it runs
// no more.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace tvx::test {

// What a process's stat line says of it.
struct ProcessStat {
    char state = 0; // 'Z' for a zombie
    long parent = 0;
    long group = 0;
    // Clock ticks from boot to its start: tells it from a later process given the same id.
    unsigned long long startTime = 0;
};

// Nothing when the process is gone.
inline std::optional<ProcessStat> ReadProcessStat(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command name in parentheses may hold anything, spaces and ')' included.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return std::nullopt;
    ProcessStat read;
    read.state = line[close + 2];
    // Fields 4 and 5 (parent, group), 16 skipped, then field 22 (start time).
    if (std::sscanf(line.c_str() + close + 3,
                    " %ld %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &read.parent, &read.group, &read.startTime) != 3)
        return std::nullopt;
    return read;
}

// The parent of a process; 0 when it is gone.
inline long ParentOf(pid_t pid) {
    const auto read = ReadProcessStat(std::to_string(pid));
    return read ? read->parent : 0;
}

// True once the process is gone or a zombie, within `bound`.
inline bool ProcessEnded(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto read = ReadProcessStat(std::to_string(pid));
        if (!read || read->state == 'Z')
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The child of `parent` (started from its main thread) whose command name is `name`, once it
// runs that program; 0 when none does within `bound`.
inline pid_t ChildRunning(pid_t parent, const std::string& name,
                          std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const std::string children =
        "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        std::ifstream list(children);
        for (pid_t child = 0; list >> child;) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string command;
            if (std::getline(comm, command) && command == name)
                return child;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// True once nothing of the process group `group` runs any more (members may be zombies), within
// `bound`. Only that group's members are looked at.
inline bool GroupEnded(pid_t group, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (kill(-group, 0) != 0 && errno == ESRCH)
            return true;
        bool running = false;
        if (DIR* folder = opendir("/proc")) {
            while (const dirent* entry = readdir(folder)) {
                if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                    continue;
                const auto read = ReadProcessStat(entry->d_name);
                if (read && read->group == group && read->state != 'Z')
                    running = true;
            }
            closedir(folder);
        }
        if (!running)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace tvx::test
