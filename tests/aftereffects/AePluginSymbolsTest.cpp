// The output module shows After Effects one function and nothing else: a host loads several
// plug-ins (ours for Premiere Pro among them) into one process, and any other symbol we exported
// could bind to or override one of theirs.

#include "tests/shared/ExportedSymbols.h"

#include <gtest/gtest.h>

namespace tvx::test::output_module {
namespace {

TEST(OutputModuleSymbols, OnlyTheEntryPointIsExported) {
    const auto names = test::ExportedFunctionsAndData(std::string(TVX_BIN_DIR) + "/TessavoxAE.so");
    EXPECT_EQ(names, (std::set<std::string>{"EntryPointFunc"}));
}

} // namespace
} // namespace tvx::test::output_module
