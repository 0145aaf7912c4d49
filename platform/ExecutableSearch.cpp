/*
 * Searches PATH's absolute folders left to right for the first regular file called name that
 * access allows executing; a name with a slash or an unset PATH yields empty.
 */
#include "platform/ExecutableSearch.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FindExecutableOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string_view::npos)
        return {};
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // Empty and relative entries are skipped: "::bin:/usr/bin" tries only /usr/bin.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            if (candidate.back() != '/')
                candidate += '/';
            candidate += name;
            // The stat check excludes folders, which X_OK alone would accept.
            if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace tvx
