/*
 * Cuts the kernel's link to this executable after its last slash.
 */
#include "platform/ProgramFolder.h"

#include <climits>
#include <unistd.h>

namespace tvx {

std::string ProgramFolder() {
    char path[PATH_MAX + 1];
    // readlink adds no terminator, so the length n builds the string.
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) {
        return {};
    }
    std::string full(path, static_cast<size_t>(n));
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

} // namespace tvx
