/*
 * Test helpers that put the process environment back, and remove a scratch folder, when they go
 * out of scope.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tvxtest {

// Sets or clears environment variables for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment& Set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        // The prior value is saved before anything changes, and the destructor unwinds in reverse.
        // Setting A=1 and then A=2 therefore restores 1 first and then A's original state.
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
        return *this;
    }
    ~ScopedEnvironment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("tvx-host-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder() {
        std::error_code error;
        // Owner permissions are added back first, so that remove_all can enter folders a test made
        // unreadable. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

} // namespace tvxtest
