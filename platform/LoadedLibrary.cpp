/*
 * Wraps dlopen and dlclose so each owner holds at most one handle. That handle is closed before a
 * new open, on move assignment and on destruction. A move leaves the source empty, so a handle is
 * closed only once.
 */
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace tvx {

LoadedLibrary::~LoadedLibrary() {
    Close();
}

LoadedLibrary::LoadedLibrary(LoadedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

LoadedLibrary& LoadedLibrary::operator=(LoadedLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool LoadedLibrary::Open(const std::string& path, std::string& error) {
    return OpenWith(path, RTLD_NOW | RTLD_LOCAL, error);
}

bool LoadedLibrary::OpenResident(const std::string& path, std::string& error) {
    // RTLD_NODELETE keeps the library mapped after dlclose, so Close only drops this owner's
    // handle and never unloads the code.
    return OpenWith(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, error);
}

bool LoadedLibrary::OpenWith(const std::string& path, int flags, std::string& error) {
    // A previous handle is closed first, so reopening an owner never leaks the earlier library.
    Close();
    // Clears any stale error so that the dlerror after a failed dlopen reports this call rather
    // than an earlier one.
    dlerror();
    handle_ = dlopen(path.c_str(), flags);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : ("cannot load " + path);
        return false;
    }
    return true;
}

void LoadedLibrary::Close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* LoadedLibrary::Symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

} // namespace tvx
