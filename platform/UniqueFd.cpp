/*
 * Gives each descriptor one owner that closes it, and builds the pipe and in-memory input a
 * started program reads from. Every descriptor made here is close-on-exec and is moved above 0, 1
 * and 2 by KeepAboveStandardDescriptors.
 */
#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace tvx {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        // Release empties the source, so only this owner closes the descriptor.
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
    // EINTR is reported as success because the descriptor is already gone.
    return rc == 0 || errno == EINTR;
}

bool KeepAboveStandardDescriptors(UniqueFd& fd) {
    if (fd.Get() > STDERR_FILENO)
        return true;
    // F_DUPFD_CLOEXEC takes the lowest free descriptor at or above 3. The low original closes when
    // the copy is move-assigned over fd.
    UniqueFd moved(fcntl(fd.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!moved.IsOpen())
        return false;
    fd = std::move(moved);
    return true;
}

bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Both ends are wrapped at once, so each closes if either move fails.
    UniqueFd ends[2] = {UniqueFd(fds[0]), UniqueFd(fds[1])};
    if (!KeepAboveStandardDescriptors(ends[0]) || !KeepAboveStandardDescriptors(ends[1]))
        return false;
    readEnd = std::move(ends[0]);
    writeEnd = std::move(ends[1]);
    return true;
}

bool WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // After a short write, the rest goes on the next round.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool MakeBytesInput(std::string_view bytes, UniqueFd& input) {
    UniqueFd file(memfd_create("input", MFD_CLOEXEC));
    if (!file.IsOpen() || !KeepAboveStandardDescriptors(file) || !WriteWhole(file.Get(), bytes))
        return false;
    // Writing left the offset at the end, and a reader must start at byte 0.
    if (lseek(file.Get(), 0, SEEK_SET) != 0)
        return false;
    input = std::move(file);
    return true;
}

} // namespace tvx
