#include "core/session/EncodeLogFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tvx {

bool IsEncodeLog(const std::string& path) {
    std::error_code error;
    // A link is never ours to write through, whatever it points to.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string opening(kEncodeLogOpening.size(), '\0');
    if (!in.read(opening.data(), std::streamsize(opening.size())))
        return false;
    return opening == kEncodeLogOpening;
}

} // namespace tvx
