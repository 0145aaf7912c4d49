// Loaded by a test host in place of its plug-in: as the host loads it, it copies the host's memory
// map to the file named by TVX_MAPS_PROBE_OUT. Everything the map shows besides this library was
// in the host before the host loaded a plug-in. It exports no entry point, so the host stops there.
// Built without the sanitizers and the C++ library, so that it brings nothing of its own but the
// C library.

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void CopyMaps() {
    const char* out = std::getenv("TVX_MAPS_PROBE_OUT");
    if (out == nullptr) {
        return;
    }
    const int from = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    const int to = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (from >= 0 && to >= 0) {
        char buffer[8192];
        ssize_t n = 0;
        while ((n = read(from, buffer, sizeof buffer)) > 0) {
            if (write(to, buffer, static_cast<size_t>(n)) != n) {
                break;
            }
        }
    }
    if (from >= 0) {
        close(from);
    }
    if (to >= 0) {
        close(to);
    }
}

} // namespace
