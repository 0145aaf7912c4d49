// Hosts load every plug-in when they start, and a render never shows a web page: loading the
// exporter must not bring the web engine, which costs more than the whole toolkit and starts a
// thread as it loads.

#include "tests/shared/ExporterTestSupport.h"
#include "tests/shared/LoadedLibraries.h"

#include <gtest/gtest.h>

namespace tvx::test::exporter {
namespace {

TEST(ExporterLoad, LoadingThePluginLeavesTheWebEngineOut) {
    test::ExpectPluginLoadsWithoutTheWebEngine(PluginOptions().pluginPath, "xSDKExport");
}

} // namespace
} // namespace tvx::test::exporter
