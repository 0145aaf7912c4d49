// What the entry registers, through the real tvx-ae-host: the two output modules, the menu items
// and the hooks, and what is left of them when a step fails.

#include "tests/shared/AeHostRun.h"

#include <gtest/gtest.h>

namespace tvx::test::output_module {
namespace {

// The expected dump is read from the source tree, not the build tree, so it is the checked-in
// text.
std::string Golden() {
    return test::ReadFile(std::string(TVX_SOURCE_DIR) +
                          "/tests/aftereffects/golden/registration.txt");
}

// One registration scenario: arguments added after "register", texts the dump must contain, and
// texts it must not contain.
struct RegistrationCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

// Prints only the name, so a failing case is named rather than having its vectors dumped.
void PrintTo(const RegistrationCase& c, std::ostream* os) {
    *os << c.name;
}

// Each parameterised case gets its own scratch folder, already holding settings.
class RegistrationTest : public ::testing::TestWithParam<RegistrationCase> {
protected:
    test::ScratchFolder scratch{"tvx-export", test::ScratchFolder::kWithSettings};
};

TEST(RegistrationGoldenTest, MatchesTheGoldenDump) {
    test::ScratchFolder scratch{"tvx-export", test::ScratchFolder::kWithSettings};
    const test::HostRun run = test::RunAeHost({"register"}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string golden = Golden();
    // An empty golden is refused, so an empty dump cannot pass by matching an empty expectation.
    ASSERT_FALSE(golden.empty());
    // The whole output is compared byte for byte, so any change in order or wording of the
    // registration fails here.
    EXPECT_EQ(run.out, golden);
}

TEST_P(RegistrationTest, KeepsWhatTheEntryCouldRegister) {
    const RegistrationCase& c = GetParam();
    std::vector<std::string> args = {"register"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::HostRun run = test::RunAeHost(args, scratch);
    // Exit code 0 is required even when the entry answered an error, because the host's books must
    // still balance.
    ASSERT_EQ(run.exitCode, 0) << "the host's books balance\n" << run.errors;
    // Each text is found by substring search, so it may appear anywhere in the dump.
    for (const char* text : c.present) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << " missing in\n" << run.out;
    }
    for (const char* text : c.absent) {
        EXPECT_EQ(run.out.find(text), std::string::npos) << text << " found in\n" << run.out;
    }
}

using Args = std::vector<std::string>;
using Texts = std::vector<const char*>;

// For example, "AEGP_InsertMenuCommand@2=5" expects the entry to answer 5 and to report the menu
// error. The separator stays, but the settings item and the hooks do not. Refusing "AEGP Command
// Suite:1" expects an answer of 516 with both output modules kept and no menu items or hooks. Each
// case is named after its name field.
INSTANTIATE_TEST_SUITE_P(
    Steps, RegistrationTest,
    ::testing::Values(
        RegistrationCase{"InterfaceVersion128RegistersNothing", Args{"--ae-version", "128.0"},
                         Texts{"entry answered 0\n"},
                         Texts{"registered", "output module", "menu item", "hook"}},
        RegistrationCase{"FailedRegisterIOKeepsTheMenus", Args{"--fail", "AEGP_RegisterIO"},
                         Texts{"entry answered 0\n", "menu item 3002 \"Tessavox Settings\"",
                               "command hook of plug-in 1", "update-menu hook of plug-in 1"},
                         Texts{"output module of plug-in", "\"Tessavox .mp4\""}},
        RegistrationCase{"NoSettingsCommandLeavesTheSeparator",
                         Args{"--fail", "AEGP_GetUniqueCommand@2"},
                         Texts{"entry answered 0\n", "menu item 3001 \"-\" in menu 4 after item 6",
                               "output module of plug-in 3"},
                         Texts{"Tessavox Settings", "Describe Codecs", "hook", "report"}},
        RegistrationCase{"FailedSettingsItemIsReported",
                         Args{"--fail", "AEGP_InsertMenuCommand@2=5"},
                         Texts{"entry answered 5\n", "report \"Tessavox error initializing menus\"",
                               "menu item 3001 \"-\""},
                         Texts{"Tessavox Settings", "Describe Codecs", "hook of plug-in"}},
        RegistrationCase{"NoCommandSuite", Args{"--refuse-suite", "AEGP Command Suite:1"},
                         Texts{"entry answered 516\n", "output module of plug-in 2",
                               "output module of plug-in 3"},
                         Texts{"menu item", "hook"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
