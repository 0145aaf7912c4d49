#pragma once

// Exclusive use of the screen, pointer and keyboard for this process, released by the
// destructor: windows of parallel test processes would overlap, and there is one pointer. Every
// suite that maps a window takes it: a window appearing under the pointer takes the keyboard
// and the pointer's events from another test's window (there is no window manager).

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace tvx::test {

class XInputLock {
public:
    XInputLock() {
        // One lock per display: ctest runs under one Xvfb, separate runs under their own.
        const char* display = std::getenv("DISPLAY");
        std::string name = display ? display : "";
        for (char& c : name) {
            if (c == ':' || c == '/' || c == '.')
                c = '_';
        }
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tvx-xinput" + name + ".lock");
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~XInputLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    XInputLock(const XInputLock&) = delete;
    XInputLock& operator=(const XInputLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace tvx::test
