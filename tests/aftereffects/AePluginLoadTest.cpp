// After Effects loads every output module when it starts, and a render never shows a web page:
// loading ours must not bring the web engine, which costs more than the whole toolkit and starts
// a thread as it loads.

#include "tests/shared/LoadedLibraries.h"

#include <gtest/gtest.h>

namespace tvx::test::output_module {
namespace {

TEST(OutputModuleLoad, LoadingThePluginLeavesTheWebEngineOut) {
    test::ExpectPluginLoadsWithoutTheWebEngine(std::string(TVX_BIN_DIR) + "/TessavoxAE.so",
                                               "EntryPointFunc");
}

} // namespace
} // namespace tvx::test::output_module
