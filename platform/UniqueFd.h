#pragma once

#include <string_view>

namespace tvx {

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    int Release() {
        const int old = fd;
        fd = -1;
        return old;
    }
    // Closes the descriptor; false with errno set when close reported an error (the
    // descriptor is gone all the same).
    bool Reset();

private:
    int fd = -1;
};

// Moves `fd` above the standard descriptors (a close-on-exec copy) when it is one of them, so that
// a dup2 onto 0, 1 or 2 in a child always makes a fresh, inheritable copy even in a process that
// started with its standard descriptors closed. False with errno set.
bool KeepAboveStandardDescriptors(UniqueFd& fd);

// A pipe whose ends are both close-on-exec and above the standard descriptors. False with errno
// set.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd);

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. False with errno
// set at the first write that failed (a full disk, a closed pipe).
bool WriteWhole(int fd, std::string_view bytes);

// A close-on-exec descriptor above the standard ones that reads as exactly `bytes` and then ends
// (a file in memory), to give a program as its input what another reader already took from it.
// False with errno set.
bool MakeBytesInput(std::string_view bytes, UniqueFd& input);

} // namespace tvx
