/*
 * Creates one folder level and judges only by whether a folder stands at the path afterwards: the
 * creation error is ignored, so an existing folder passes.
 */
#include "core/util/CreateDirectoryChecked.h"

#include <filesystem>
#include <system_error>

DirectoryResult CreateDirectoryChecked(const wxString& path) {
    const std::filesystem::path folder(path.utf8_string());
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (std::filesystem::is_directory(folder, error))
        return {};
    DirectoryResult result;
    result.failed = 1;
    result.text = "Impossible to create Directory at : " + path;
    return result;
}
