#pragma once

// A folder of the test's own under /tmp, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <set>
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

    // The names of everything in the folder, hidden files included.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::filesystem::path path;
};

} // namespace tvx::test
