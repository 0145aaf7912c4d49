#include "platform/UserFolders.h"

#include <cstdlib>

namespace tvx {

namespace {

std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // A bare "/" would put the per-user files at the file-system root.
    if (path == "/")
        return {};
    return path;
}

} // namespace

std::string UserConfigFolder() {
    std::string folder = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    if (!folder.empty())
        return folder;
    folder = AbsoluteFromEnvironment("HOME");
    if (!folder.empty())
        return folder + "/.config";
    return {};
}

} // namespace tvx
