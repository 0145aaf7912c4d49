#pragma once

// Whether processes a test started (or that its encoders started) are gone. A process killed
// after its parent died waits, a zombie, for whoever adopted it: that counts as ended, it runs
// no more.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>

namespace tvx::test {

// The state letter and process group of a process from its stat line; false when it is gone.
inline bool ReadProcessState(const std::string& pid, char& state, long& group) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return false;
    state = line[close + 2];
    long parent = 0;
    return std::sscanf(line.c_str() + close + 3, " %ld %ld", &parent, &group) == 2;
}

// True once the process is gone or a zombie, within `bound`.
inline bool ProcessEnded(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        char state = 0;
        long group = 0;
        if (!ReadProcessState(std::to_string(pid), state, group) || state == 'Z')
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
                char state = 0;
                long member = 0;
                if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9' &&
                    ReadProcessState(entry->d_name, state, member) && member == group &&
                    state != 'Z')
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
