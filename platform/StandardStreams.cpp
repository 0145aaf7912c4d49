#include "platform/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tvx {

bool HoldStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // Inheritable, as a standard stream is: the programs this one starts get it too.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return false;
        // The lowest free descriptor is this one, the ones below it being open; should it not be,
        // it is moved there.
        if (opened != fd) {
            const bool moved = dup2(opened, fd) == fd;
            const int error = errno;
            close(opened);
            if (!moved) {
                errno = error;
                return false;
            }
        }
    }
    return true;
}

} // namespace tvx
