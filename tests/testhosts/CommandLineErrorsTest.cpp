// The hosts' command lines are what tests, scripts and benchmarks drive them with: a bad one
// stops the host before it loads anything, with exit code 2, the reason on the first line of
// standard error and the usage after it.

#include "tests/shared/RunProgram.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvx::test {
namespace {

// One bad invocation: the program name, resolved under the build's binary folder, the words that
// follow it, and the text expected after "program: " on the first line of standard error.
struct BadCommandLine {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* reason;
};

// Found by gtest through argument-dependent lookup, so failure messages and test listings show the
// case's name instead of a dump of the struct's bytes.
void PrintTo(const BadCommandLine& c, std::ostream* os) {
    *os << c.name;
}

// Each case's name is also its test name, so names must stay unique and use only letters, digits
// and underscores. The reasons are compared whole, so any change to a host's wording needs the
// same change here. The cases cover unknown options, options missing their value, rejected values,
// words in the wrong place for a subcommand, an option that one subcommand accepts and another
// does not, and file-name arguments whose bytes are not UTF-8.
const BadCommandLine kBadCommandLines[] = {
    {"PproUnknownOption", "tvx-ppro-host", {"--bogus"}, "unknown option --bogus"},
    {"PproNoValue", "tvx-ppro-host", {"--out"}, "--out needs a value"},
    {"PproBadHostValue", "tvx-ppro-host", {"--width", "70000"}, "bad value for --width: 70000"},
    {"PproBadExportValue", "tvx-ppro-host", {"--codec", "16"}, "bad value for --codec: 16"},
    {"PproBadBehaviourValue", "tvx-ppro-host", {"--repeat", "0"}, "bad value for --repeat: 0"},
    {"AeUnknownOption", "tvx-ae-host", {"render", "--bogus"}, "unknown option --bogus"},
    {"AeWordAfterRender", "tvx-ae-host", {"render", "foo"}, "unexpected word foo"},
    {"AeRenderWithoutOutput",
     "tvx-ae-host",
     {"render"},
     "render needs --out PATH, or --queue FILE --item I"},
    {"AeRenderQueueWithoutItem",
     "tvx-ae-host",
     {"render", "--queue", "q.txt"},
     "render --queue needs --item I"},
    {"AeRegisterTakesNoQueue",
     "tvx-ae-host",
     {"register", "--queue", "q.txt"},
     "unknown option --queue"},
    {"AeQueueWithoutWord", "tvx-ae-host", {"queue", "--queue", "q.txt"}, "queue needs add or show"},
    {"AeQueueWithoutFile",
     "tvx-ae-host",
     {"queue", "add"},
     "queue needs --queue FILE, then add or show"},
    {"AeCommentBeforeAdd",
     "tvx-ae-host",
     {"queue", "--comment", "x", "add"},
     "unknown option --comment"},
    {"AeBadCopies",
     "tvx-ae-host",
     {"queue", "--queue", "q.txt", "add", "--copies", "0"},
     "bad value for --copies: 0"},
    {"AeOptionsWithoutModule",
     "tvx-ae-host",
     {"options", "--queue", "q.txt", "--item", "1"},
     "options needs --queue FILE --item I --module M"},
    {"AeMenuWithoutCommand", "tvx-ae-host", {"menu"}, "menu needs settings, describe or update"},
    {"AeBadReenter",
     "tvx-ae-host",
     {"menu", "settings", "--reenter", "nope"},
     "bad value for --reenter: nope"},
    {"AeBadRenderFlag",
     "tvx-ae-host",
     {"render", "--out", "x.mov", "--alpha", "bad"},
     "bad value for --alpha: bad"},
    {"AeNoValue", "tvx-ae-host", {"register", "--item"}, "--item needs a value"},
    // Both hosts hand file names over in UTF-16: bytes that are not UTF-8 would name another file.
    {"PproOutNotUtf8",
     "tvx-ppro-host",
     {"--out", "\xff\xfeinvalid.mov"},
     "--out is not UTF-8 text: the host keeps file names in UTF-16, where these bytes would name "
     "another file"},
    {"AeOutNotUtf8",
     "tvx-ae-host",
     {"render", "--out", "\xff\xfeinvalid.mov"},
     "--out is not UTF-8 text: the host keeps file names in UTF-16, where these bytes would name "
     "another file"},
    {"AeProjectNotUtf8",
     "tvx-ae-host",
     {"render", "--out", "x.mov", "--project", "\xc3(.aep"},
     "--project is not UTF-8 text: the host keeps file names in UTF-16, where these bytes would "
     "name another file"},
    {"AeModuleNotUtf8",
     "tvx-ae-host",
     {"render", "--out", "x.mov", "--module", "mp4:3:\xed\xa0\x80.mp4"},
     "--module is not UTF-8 text: the host keeps file names in UTF-16, where these bytes would "
     "name another file"},
    {"AeQueuedOutNotUtf8",
     "tvx-ae-host",
     {"queue", "--queue", "q.txt", "add", "--out", "\xfe.mov"},
     "--out is not UTF-8 text: the host keeps file names in UTF-16, where these bytes would name "
     "another file"},
};

class CommandLineErrorsTest : public ::testing::TestWithParam<BadCommandLine> {};

// Runs the program once and checks every part of the failure: exit code 2, a first line of exactly
// "program: reason", and a usage block that follows it.
TEST_P(CommandLineErrorsTest, StopsWithTheReasonAndTheUsage) {
    const BadCommandLine& line = GetParam();
    // argv[0] is a full path, so the test does not depend on PATH. The expected prefix is the bare
    // program name, so the host must not print the whole argv[0].
    std::vector<std::string> argv = {std::string(TVX_BIN_DIR) + "/" + line.program};
    argv.insert(argv.end(), line.args.begin(), line.args.end());
    const ProgramResult run = RunProgram(argv);
    // If the program could not be started, its exit code and error text mean nothing, so the test
    // stops here.
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 2);
    // If there is no newline, find returns npos and substr keeps the whole text, so the reason is
    // still compared.
    const std::string first = run.errors.substr(0, run.errors.find('\n'));
    EXPECT_EQ(first, std::string(line.program) + ": " + line.reason);
    // Looking for "\nusage: " requires the usage to begin on a later line and not share the
    // reason's line.
    EXPECT_NE(run.errors.find("\nusage: "), std::string::npos) << run.errors;
}

// Turns each case into a test such as
// HostPrograms/CommandLineErrorsTest.StopsWithTheReasonAndTheUsage/PproNoValue.
INSTANTIATE_TEST_SUITE_P(HostPrograms, CommandLineErrorsTest, ::testing::ValuesIn(kBadCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test
