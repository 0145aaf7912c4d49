// After Effects loads every output module when it starts, and a render never shows a web page:
// loading ours must not bring the web engine, which costs more than the whole toolkit and starts
// a thread as it loads.

#include "platform/LoadedLibrary.h"
#include "tests/shared/LoadedLibraries.h"

#include <gtest/gtest.h>

namespace tvx::aeplugintest {
namespace {

TEST(PluginLoad, LoadingThePluginLeavesTheWebEngineOut) {
    for (const char* library : test::kWebEngineLibraries)
        ASSERT_FALSE(test::ProcessHasLoaded(library)) << library << " was loaded before the test";
    LoadedLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.Open(std::string(TVX_BIN_DIR) + "/TessavoxAE.so", error)) << error;
    ASSERT_NE(plugin.Symbol("EntryPointFunc"), nullptr);
    EXPECT_TRUE(test::ProcessHasLoaded("libwx_gtk3u_core"));
    for (const char* library : test::kWebEngineLibraries)
        EXPECT_FALSE(test::ProcessHasLoaded(library)) << library;
}

} // namespace
} // namespace tvx::aeplugintest
