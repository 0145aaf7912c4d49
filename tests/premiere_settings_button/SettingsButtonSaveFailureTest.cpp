// The settings button pressed by a user who may read Config.ini but not write it: the opening
// says that the file cannot be written, and an OK that could not keep the user's change of a
// workflow switch says so again in a box of its own. The preset's settings are the host's to
// keep and are still stored.

#include "tests/shared/DialogLandmarks.h"
#include "tests/shared/UnwritableFile.h"

#include <gtest/gtest.h>

using namespace tvx::test;

namespace {

const std::string kTitle = "Tessavox 1.12.2 for Premiere Pro";
const std::string kErrorTitle = "Tessavox Error";
const std::string kHost = std::string(TVX_BIN_DIR) + "/tvx-ppro-host";
const std::string kButton = "ADBEVideoCodecPrefsButton";

class SettingsButtonSaveFailureTest : public OutsideWindowTest {
protected:
    SettingsButtonSaveFailureTest() : OutsideWindowTest("tvx-button-save") {}
};

TEST_F(SettingsButtonSaveFailureTest, OkThatCannotSaveSaysSoAfterTheOpeningDid) {
    WriteFile(ConfigFileIn(configHome), kEarlierConfig);
    const UnwritableFile locked(ConfigFileIn(configHome));
    if (!locked.Made())
        GTEST_SKIP() << "this file system or user cannot make a file unwritable";
    ProgramRun run({kHost, "--press", kButton}, GuiEnvironment(configHome), NextRunFolder());
    ASSERT_TRUE(run.Started());

    ASSERT_TRUE(AnswerMessageBox(kErrorTitle, run.Pid())) << run.Output() << run.Errors();
    const unsigned long window = FindWindow(kTitle, run.Pid());
    ASSERT_NE(window, 0u) << run.Output() << run.Errors();
    ASSERT_TRUE(FocusWindow(window));
    auto marks = WaitForDialogLandmarks(window, 0);
    ASSERT_TRUE(marks) << "the dialog never showed its tabs";
    // A workflow switch of the Settings page.
    marks = ClickDialogTab(window, *marks, 1);
    ASSERT_TRUE(marks) << "a click on the Settings tab did not show it selected";
    ASSERT_TRUE(TickFirstCheckBox(window, *marks));
    ASSERT_TRUE(ClickOk(window));

    ASSERT_TRUE(AnswerMessageBox(kErrorTitle, run.Pid()))
        << "OK could not save Config.ini and said nothing";
    EXPECT_EQ(run.Wait(60s), 0) << run.Errors();
    EXPECT_NE(run.Output().find("press " + kButton + " answered 2\n"), std::string::npos)
        << run.Output();
    EXPECT_EQ(ReadFile(ConfigFileIn(configHome)), kEarlierConfig);
}

} // namespace
