/*
 * Each Set records a variable's earlier value, or its absence, before changing it; the destructor
 * replays those records newest first, so the environment returns to its state before the first
 * Set.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

// Sets or clears environment variables for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment& Set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
        return *this;
    }
    ~ScopedEnvironment() {
        // Newest first: after Set("A", "1") then Set("A", "2"), restoring "1" and then the
        // original leaves A as it began.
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

} // namespace tvx::test
