#include "platform/ModulePath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

namespace tvx {

namespace {

std::string RealPath(const char* path, int& errorCode) {
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) {
        errorCode = errno;
        return {};
    }
    std::string result = resolved;
    std::free(resolved);
    return result;
}

} // namespace

std::string ModuleFilePath(const void* address, int& errorCode) {
    errorCode = 0;
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
        errorCode = ENOENT;
        return {};
    }
    // The program itself has no name in its link map (dladdr would give argv[0], perhaps
    // relative): ask the kernel instead.
    if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0')
        return RealPath("/proc/self/exe", errorCode);
    return RealPath(map->l_name, errorCode);
}

} // namespace tvx
