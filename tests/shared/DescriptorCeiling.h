#pragma once

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace tvx::test {

// Leaves exactly `free` descriptor numbers for the process to open, for as long as it lives:
// every hole below the highest open descriptor is filled, and the soft limit is set just above.
class DescriptorCeiling {
public:
    explicit DescriptorCeiling(int free) {
        getrlimit(RLIMIT_NOFILE, &saved);
        int top = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            top = std::max(top, std::stoi(entry.path().filename().string()));
        ++top; // the iterator's own descriptor is closed by now
        for (;;) {
            const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            if (fd >= top) {
                close(fd);
                break;
            }
            fillers.push_back(fd);
        }
        first = top;
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(top + free);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorCeiling() {
        setrlimit(RLIMIT_NOFILE, &saved);
        for (const int fd : fillers)
            close(fd);
    }
    // The lowest descriptor number left free.
    int first = 0;

private:
    rlimit saved{};
    std::vector<int> fillers;
};

inline bool IsOpenDescriptor(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

} // namespace tvx::test
