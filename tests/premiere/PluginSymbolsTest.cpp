// The plug-in shows its host one function and nothing else: a host loads several plug-ins (ours
// for After Effects among them) into one process, and any other symbol we exported could bind to
// or override one of theirs.

#include "tests/shared/ExportedSymbols.h"
#include "tests/shared/ExporterTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace tvx::test::exporter {
namespace {

TEST(ExporterSymbols, OnlyTheEntryPointIsExported) {
    const auto names = test::ExportedFunctionsAndData(PluginOptions().pluginPath);
    EXPECT_EQ(names, (std::set<std::string>{"xSDKExport"}));
}

} // namespace
} // namespace tvx::test::exporter
