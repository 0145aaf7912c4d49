// Hosts load every plug-in when they start, and a render never shows a web page: loading the
// exporter must not bring the web engine, which costs more than the whole toolkit and starts a
// thread as it loads.

#include "platform/LoadedLibrary.h"
#include "tests/shared/ExporterTestSupport.h"
#include "tests/shared/LoadedLibraries.h"

#include <gtest/gtest.h>

namespace tvx::exportertest {
namespace {

TEST(PluginLoad, LoadingThePluginLeavesTheWebEngineOut) {
    for (const char* library : test::kWebEngineLibraries)
        ASSERT_FALSE(test::ProcessHasLoaded(library)) << library << " was loaded before the test";
    LoadedLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.Open(PluginOptions().pluginPath, error)) << error;
    ASSERT_NE(plugin.Symbol("xSDKExport"), nullptr);
    EXPECT_TRUE(test::ProcessHasLoaded("libwx_gtk3u_core"));
    for (const char* library : test::kWebEngineLibraries)
        EXPECT_FALSE(test::ProcessHasLoaded(library)) << library;
}

} // namespace
} // namespace tvx::exportertest
