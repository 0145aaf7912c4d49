/*
 * Opens the plug-in's library and finds its one entry symbol; entry_ is cleared first, so a failed
 * load leaves Entry() null.
 */
#include "testhosts/common/LoadedPlugin.h"

namespace tvx::testhost {

bool LoadedPlugin::Load(const std::string& path, const char* entryName, std::string& error) {
    entry_ = nullptr;
    if (!library_.Open(path, error)) {
        return false;
    }
    entry_ = library_.Symbol(entryName);
    if (entry_ == nullptr) {
        error = path + " does not export " + entryName;
        return false;
    }
    return true;
}

void LoadedPlugin::Close() {
    entry_ = nullptr;
    library_.Close();
}

} // namespace tvx::testhost
