// The harness itself: boxes answered unseen, asserts and stuck loops turned into failures.
#include "tests/shared/GuiHarness.h"

#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <wx/msgdlg.h>

namespace {

class HarnessTest : public testing::Test {
protected:
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        screenLock = std::make_unique<tvx::test::XInputLock>();
        dialog = new wxDialog(nullptr, wxID_ANY, "under test");
        // RecordedBoxes is shared across tests. Clearing it here makes each test's count start at
        // zero.
        tvx::test::RecordedBoxes().clear();
    }
    void TearDown() override {
        if (dialog != nullptr)
            dialog->Destroy();
        tvx::test::Pump(20);
    }

    std::unique_ptr<tvx::test::XInputLock> screenLock;
    wxDialog* dialog = nullptr;
};

TEST_F(HarnessTest, OtherBoxesAreAnsweredUnseenAndRecorded) {
    int answer = 0;
    const int result = tvx::test::RunModal(*dialog, [&] {
        // The box is answered without being shown, with wxCANCEL even though it offers only Yes
        // and No. It is recorded with its caption and text.
        answer = wxMessageBox("Render anyway?", "Tessavox", wxYES_NO, dialog);
        EXPECT_TRUE(dialog->IsModal());
        dialog->EndModal(7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(answer, wxCANCEL);
    ASSERT_EQ(tvx::test::RecordedBoxes().size(), 1u);
    EXPECT_EQ(tvx::test::RecordedBoxes()[0].caption, "Tessavox");
    EXPECT_EQ(tvx::test::RecordedBoxes()[0].message, "Render anyway?");
}

TEST_F(HarnessTest, ToolkitAssertFailsTheTest) {
    // A toolkit assert must become a nonfatal gtest failure carrying the assert's message.
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("shell in a bad state"), "shell in a bad state");
}

TEST_F(HarnessTest, DialogLeftOpenByTheScriptFails) {
    int result = 0;
    // A script that returns while the dialog is still modal fails the test, and RunModal then
    // returns -1.
    EXPECT_NONFATAL_FAILURE(result = tvx::test::RunModal(*dialog, [] {}),
                            "still open after the test script ended");
    EXPECT_EQ(result, -1);
}

TEST_F(HarnessTest, StuckModalLoopIsEndedByTheWatchdog) {
    int result = 0;
    // The script keeps pumping longer than the limit of 1 given to RunModal. The watchdog ends the
    // loop, reports it, and RunModal returns -1.
    EXPECT_NONFATAL_FAILURE(
        result = tvx::test::RunModal(
            *dialog, [] { tvx::test::PumpUntil([] { return false; }, 2500); }, 1),
        "did not end within 1 s");
    EXPECT_EQ(result, -1);
}

TEST(HarnessEnvironmentTest, ConfigHomeIsATemporaryFolder) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr);
    // ConfigHome must return the same folder that the variable names.
    EXPECT_EQ(std::string(home), tvx::test::ConfigHome());
    EXPECT_NE(std::string(home).find("tvx-ui-test-"), std::string::npos);
}

} // namespace
