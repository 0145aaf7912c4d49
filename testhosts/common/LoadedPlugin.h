#pragma once
// The plug-in a test host drives: its library, loaded as the real host loads it and held for
// the host's life, and the one entry point the host calls.

#include "platform/LoadedLibrary.h"

#include <string>

namespace tvx::testhost {

class LoadedPlugin {
public:
    // Loads the library at `path` and finds the exported `entryName`; false with the reason in
    // `error` when either fails.
    bool Load(const std::string& path, const char* entryName, std::string& error);
    void Close();

    // The entry point as the host's function type; null until a load succeeds.
    template <class EntryFunc> EntryFunc Entry() const {
        return reinterpret_cast<EntryFunc>(entry_);
    }

private:
    LoadedLibrary library_;
    void* entry_ = nullptr;
};

} // namespace tvx::testhost
