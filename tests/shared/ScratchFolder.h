#pragma once

// A folder of the test's own under the system's temporary folder: made under a name nobody holds
// (mkdtemp), removed with everything in it at the end, with write permission given back first
// wherever a test took it away.

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace tvx::test {

class ScratchFolder {
public:
    enum Use {
        kFilesOnly,
        // The folder also holds the settings folder of everything the test runs ("config", where
        // XDG_CONFIG_HOME points from now on): the defaults, no log unless asked. Names leaves
        // it out.
        kWithSettings,
    };

    // The folder's name is `prefix` and six random characters, so that what a test left behind
    // says which test it was.
    explicit ScratchFolder(const std::string& prefix = "tvx-test", Use use = kFilesOnly) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX"));
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
        holdsSettings_ = use == kWithSettings;
        if (holdsSettings_) {
            std::filesystem::create_directories(path_ / kSettings);
            setenv("XDG_CONFIG_HOME", (path_ / kSettings).c_str(), 1);
        }
    }
    ~ScratchFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        const fs::perms all = fs::perms::owner_all;
        fs::permissions(path_, all, fs::perm_options::add, ignored);
        for (auto entry = fs::recursive_directory_iterator(path_, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
                fs::permissions(entry->path(), all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names of everything in the folder, hidden files included (the settings folder aside).
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        if (holdsSettings_)
            names.erase(kSettings);
        return names;
    }

private:
    static constexpr const char* kSettings = "config";
    std::filesystem::path path_;
    bool holdsSettings_ = false;
};

} // namespace tvx::test
