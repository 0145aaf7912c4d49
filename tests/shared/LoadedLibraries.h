#pragma once
// Which shared libraries this process has loaded: its memory map, read as the system shows it.

#include <fstream>
#include <string>

namespace tvx::test {

// True when a file mapped into this process has `fragment` in its path.
inline bool ProcessHasLoaded(const std::string& fragment) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

// What a plug-in must not load until a window asks for it: the toolkit's web view and the web
// engine it brings.
inline const char* const kWebEngineLibraries[] = {"_webview-", "libwebkit2gtk",
                                                  "libjavascriptcoregtk"};

} // namespace tvx::test
