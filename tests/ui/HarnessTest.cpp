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
        screenLock = std::make_unique<tvxtest::XInputLock>();
        dialog = new wxDialog(nullptr, wxID_ANY, "under test");
        tvxtest::RecordedBoxes().clear();
    }
    void TearDown() override {
        if (dialog != nullptr)
            dialog->Destroy();
        tvxtest::Pump(20);
    }

    std::unique_ptr<tvxtest::XInputLock> screenLock;
    wxDialog* dialog = nullptr;
};

TEST_F(HarnessTest, OtherBoxesAreAnsweredUnseenAndRecorded) {
    int answer = 0;
    const int result = tvxtest::RunModal(*dialog, [&] {
        answer = wxMessageBox("Render anyway?", "Tessavox", wxYES_NO, dialog);
        EXPECT_TRUE(dialog->IsModal());
        dialog->EndModal(7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(answer, wxCANCEL);
    ASSERT_EQ(tvxtest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(tvxtest::RecordedBoxes()[0].caption, "Tessavox");
    EXPECT_EQ(tvxtest::RecordedBoxes()[0].message, "Render anyway?");
}

TEST_F(HarnessTest, ToolkitAssertFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("shell in a bad state"), "shell in a bad state");
}

TEST_F(HarnessTest, DialogLeftOpenByTheScriptFails) {
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = tvxtest::RunModal(*dialog, [] {}),
                            "still open after the test script ended");
    EXPECT_EQ(result, -1);
}

TEST_F(HarnessTest, StuckModalLoopIsEndedByTheWatchdog) {
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = tvxtest::RunModal(
                                *dialog, [] { tvxtest::PumpUntil([] { return false; }, 2500); }, 1),
                            "did not end within 1 s");
    EXPECT_EQ(result, -1);
}

TEST(HarnessEnvironmentTest, ConfigHomeIsATemporaryFolder) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::string(home), tvxtest::ConfigHome());
    EXPECT_NE(std::string(home).find("tvx-ui-test-"), std::string::npos);
}

} // namespace
