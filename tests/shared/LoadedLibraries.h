#pragma once
// Which shared libraries this process has loaded: its memory map, read as the system shows it.

#include "platform/LoadedLibrary.h"

#include <fstream>
#include <gtest/gtest.h>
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

// Loads the plug-in at `path` into this process, which has not loaded the web engine before, and
// checks that the plug-in brought the toolkit with it and its `entryPoint`, but not the web engine.
inline void ExpectPluginLoadsWithoutTheWebEngine(const std::string& path, const char* entryPoint) {
    for (const char* library : kWebEngineLibraries)
        ASSERT_FALSE(ProcessHasLoaded(library)) << library << " was loaded before the test";
    LoadedLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.Open(path, error)) << error;
    ASSERT_NE(plugin.Symbol(entryPoint), nullptr);
    EXPECT_TRUE(ProcessHasLoaded("libwx_gtk3u_core"));
    for (const char* library : kWebEngineLibraries)
        EXPECT_FALSE(ProcessHasLoaded(library)) << library;
}

} // namespace tvx::test
