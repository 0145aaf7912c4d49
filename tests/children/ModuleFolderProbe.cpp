// A plug-in stand-in: reports the module folder that the host object finds from inside it.

#include "core/host/ovsHost.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) void TvxModuleFolder(char* buffer, size_t size) {
    const std::string folder = ovsHost::GetDylibParentFolderPath().utf8_string();
    if (size == 0)
        return;
    std::strncpy(buffer, folder.c_str(), size - 1);
    buffer[size - 1] = '\0';
}
