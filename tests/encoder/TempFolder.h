#pragma once

// A folder of the test's own under /tmp, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tvx::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "tvx-ffvantor") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};

} // namespace tvx::test
