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
    // The same, for a library that must stay in the process once loaded, whatever happens to
    // this owner: one that starts threads or registers types with a library loaded before it.
    // `path` may be a bare library name, looked for as the system looks for linked libraries.
    bool OpenResident(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;

private:
    bool OpenWith(const std::string& path, int flags, std::string& error);

    void* handle_ = nullptr;
};

} // namespace tvx
