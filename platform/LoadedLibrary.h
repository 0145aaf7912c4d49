#pragma once
// A shared library loaded into this process, unloaded when the owner goes away. The test hosts
// load the plug-ins through it exactly as the real hosts would.

#include <string>

namespace tvx {

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    LoadedLibrary(LoadedLibrary&& other) noexcept;
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;

    // Loads the library at `path` (symbols kept local to it); on failure returns false and says
    // why in `error`.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

} // namespace tvx
