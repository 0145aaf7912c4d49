#include "tests/shared/DialogTestSupport.h"
#include "ui/update/UpdateNotice.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace tvx::test;

class SettingsSaveFailureTest : public SettingsDialogFixture {
protected:
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(ConfigIniPath(), ignored);
        SettingsDialogFixture::TearDown();
    }
};

// The user confirmed settings that cannot be kept (here something else took the file's place
// while the dialog was open, so nothing can be written): OK must say so, not lose them quietly.
TEST_F(SettingsSaveFailureTest, OkThatCannotSaveTellsTheUser) {
    auto host = MakeHost(kHostDesktop);
    ASSERT_TRUE(fs::is_regular_file(ConfigIniPath()));
    ASSERT_TRUE(RecordedBoxes().empty());
    auto info = ConfirmedSettings();
    const int result = OpenDialog(*host, *info, 1, [&](MyDialog& dialog) {
        fs::remove(ConfigIniPath());
        fs::create_directories(ConfigIniPath() / "in the way");
        PressOk(dialog);
    });
    EXPECT_EQ(result, kCodecDialogOk);
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].message, "\nNo write access to : " + ConfigIniPath().string());
    EXPECT_EQ(RecordedBoxes()[0].caption, "Tessavox Error");
    EXPECT_TRUE(fs::is_directory(ConfigIniPath() / "in the way"));
}

TEST_F(SettingsSaveFailureTest, OkThatSavesSaysNothing) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    OpenDialog(*host, *info, 1, [&](MyDialog& dialog) { PressOk(dialog); });
    EXPECT_TRUE(RecordedBoxes().empty());
    EXPECT_EQ(ConfigValue("version"), "11202");
}

// A file far larger than any we write is not ours: answering the update notice must not
// replace it; only the settings dialog's OK does.
TEST_F(SettingsSaveFailureTest, UpdateNoticeLeavesAFileThatIsNotOursAlone) {
    std::string huge = "windowWidth=777\n";
    while (huge.size() <= (1u << 20))
        huge += "filler=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
    WriteConfigIni(huge);
    auto host = MakeHost(kHostDesktop);
    ASSERT_TRUE(host->configUnusable);
    host->currentBuild = 544;
    ShowUpdateNotice(nullptr, *host, 545);
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].caption, "Update !");
    EXPECT_EQ(ReadFile(ConfigIniPath()), huge);

    auto info = ConfirmedSettings();
    OpenDialog(*host, *info, 1, [&](MyDialog& dialog) { PressOk(dialog); });
    EXPECT_EQ(ConfigValue("version"), "11202");
    EXPECT_LT(ReadFile(ConfigIniPath()).size(), 1000u);
}

} // namespace
