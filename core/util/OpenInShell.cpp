#include "core/util/OpenInShell.h"

#include "platform/DesktopOpen.h"

#include <filesystem>
#include <system_error>

void OpenInShell(const wxString& path, bool isFolder, bool /*unused*/) {
    std::string target = path.utf8_string();
    if (isFolder) {
        std::error_code error;
        if (!std::filesystem::exists(target, error))
            std::filesystem::create_directories(target, error);
    }
    const size_t separator = target.find_last_of('/');
    if (separator == std::string::npos)
        target = "./";
    else
        target.resize(separator + 1);
    // A relative folder starting with '-' must not read as an option of the opener.
    if (target.front() == '-')
        target.insert(0, "./");
    tvx::OpenWithDesktop(target);
}
