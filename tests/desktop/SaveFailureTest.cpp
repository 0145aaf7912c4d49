// The desktop program run by a user who may read Config.ini but not write it: OK that could not
// keep the user's change says so on standard error, as one time-stamped line that names the
// file, with no empty stamped line before it.

#include "tests/shared/DialogLandmarks.h"
#include "tests/shared/UnwritableFile.h"

#include <gtest/gtest.h>
#include <regex>

using namespace tvx::test;

namespace {

const std::string kTitle = "Tessavox 1.12.2 for Desktop";
const std::string kProgram = std::string(TVX_BIN_DIR) + "/Tessavox";

class DesktopSaveFailureTest : public OutsideWindowTest {
protected:
    DesktopSaveFailureTest() : OutsideWindowTest("tvx-desktop-save") {}
};

TEST_F(DesktopSaveFailureTest, OkThatCannotSaveSaysSoOnOneStampedLine) {
    const std::filesystem::path config = ConfigFileIn(configHome);
    WriteFile(config, kEarlierConfig);
    const UnwritableFile locked(config);
    if (!locked.Made())
        GTEST_SKIP() << "this file system or user cannot make a file unwritable";
    ProgramRun run({kProgram}, GuiEnvironment(configHome), NextRunFolder());
    ASSERT_TRUE(run.Started());

    // Errors of the opening come before the program hands them to standard error: a box.
    ASSERT_TRUE(AnswerMessageBox("Tessavox Error", run.Pid())) << run.Errors();
    const unsigned long window = FindWindow(kTitle, run.Pid());
    ASSERT_NE(window, 0u) << run.Errors();
    ASSERT_TRUE(FocusWindow(window));
    const auto marks = WaitForDialogLandmarks(window, 1);
    ASSERT_TRUE(marks) << "the dialog never showed its tabs";
    ASSERT_TRUE(TickFirstCheckBox(window, *marks));
    ASSERT_TRUE(ClickOk(window));
    ASSERT_EQ(run.Wait(60s), 0) << run.Errors();

    const std::string errors = run.Errors();
    const std::string report = "No write access to : " + config.string() + "\n";
    const size_t at = errors.find(report);
    ASSERT_NE(at, std::string::npos) << errors;
    // "HH:MM:SS: " and the report on one line.
    const size_t lineStart = errors.rfind('\n', at);
    const std::string stamp =
        errors.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                      at - (lineStart == std::string::npos ? 0 : lineStart + 1));
    EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}: "))) << errors;
    EXPECT_FALSE(std::regex_search(errors, std::regex("(^|\n)[0-9]{2}:[0-9]{2}:[0-9]{2}: *\n")))
        << "an empty stamped line:\n"
        << errors;
    EXPECT_EQ(ReadFile(config), kEarlierConfig);
}

} // namespace
