#include "platform/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace tvx {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd = other.Release();
    }
    return *this;
}

bool UniqueFd::Reset() {
    if (fd < 0)
        return true;
    // close on Linux frees the descriptor even when it reports EINTR: never retry it.
    const int rc = close(fd);
    fd = -1;
    return rc == 0 || errno == EINTR;
}

} // namespace tvx
