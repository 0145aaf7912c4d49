// A user who may read Config.ini but not write it (a file another user owns) opens After
// Effects' dialogs: the opening says that the file cannot be written, and an OK that could not
// keep the user's change says so again, in a box of its own, rather than losing it quietly.

#include "AeQueueSupport.h"
#include "tests/shared/DialogLandmarks.h"
#include "tests/shared/UnwritableFile.h"

namespace {

using namespace tvx::test;
using namespace tvx::test::output_module;

const std::string kErrorTitle = "Tessavox Error";

struct AeDialog {
    const char* name;
    std::vector<std::string> args; // "QUEUE" stands for the queue file's path
    std::string answer;
};

void PrintTo(const AeDialog& dialog, std::ostream* out) {
    *out << dialog.name;
}

class AeSaveFailureTest : public OutsideWindowTest, public testing::WithParamInterface<AeDialog> {
protected:
    AeSaveFailureTest() : OutsideWindowTest("tvx-aesave") {}

    void SetUp() override {
        OutsideWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        queue = std::make_unique<AeQueue>(scratch, configHome, true);
        queue->Add({});
        WriteFile(ConfigFileIn(configHome), kEarlierConfig);
    }

    std::unique_ptr<AeQueue> queue;
};

TEST_P(AeSaveFailureTest, OkThatCannotSaveSaysSoAfterTheOpeningDid) {
    const UnwritableFile locked(ConfigFileIn(configHome));
    if (!locked.Made())
        GTEST_SKIP() << "this file system or user cannot make a file unwritable";
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "QUEUE")
            arg = queue->Path();
    }
    auto run = queue->Start(args);

    // The opening: the file cannot be written.
    ASSERT_TRUE(AnswerMessageBox(kErrorTitle, run->Pid())) << run->Output() << run->Errors();
    const unsigned long window = FindWindow(kDialogTitle, run->Pid());
    ASSERT_NE(window, 0u) << run->Output() << run->Errors();
    ASSERT_TRUE(FocusWindow(window));
    const auto marks = WaitForDialogLandmarks(window);
    ASSERT_TRUE(marks) << "the dialog never showed its tabs";
    // A switch of the Settings page or a box of the Encoding page: a change the user made.
    ASSERT_TRUE(TickFirstCheckBox(window, *marks));
    ASSERT_TRUE(ClickOk(window));

    // The OK: the change was not kept, and the user hears of it.
    const unsigned long box = FindWindow(kErrorTitle, run->Pid(), 30s);
    ASSERT_NE(box, 0u) << "OK could not save Config.ini and said nothing";
    if (const auto shot = TakeScreenshot(box))
        SaveScreenshotArtefact(*shot, "aemenu", std::string("not-saved-") + GetParam().name);
    ASSERT_TRUE(FocusWindow(box));
    ASSERT_TRUE(PressKey("Return"));
    EXPECT_EQ(run->Wait(120s), 0) << run->Output() << run->Errors();
    EXPECT_NE(run->Output().find(GetParam().answer), std::string::npos) << run->Output();
    EXPECT_EQ(ReadFile(ConfigFileIn(configHome)), kEarlierConfig);
}

INSTANTIATE_TEST_SUITE_P(
    BothDialogs, AeSaveFailureTest,
    testing::Values(
        AeDialog{"SettingsCommand", {"menu", "settings"}, "settings answered 0, handled 1\n"},
        AeDialog{"FormatOptions",
                 {"options", "--queue", "QUEUE", "--item", "1", "--module", "1"},
                 "options answered 0, user interacted 1\n"}),
    [](const testing::TestParamInfo<AeDialog>& info) { return std::string(info.param.name); });

} // namespace
