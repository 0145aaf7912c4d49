// The settings dialog's new-version notice: the real dialog through ShowCodecDialog, its update
// check against an archive served from 127.0.0.1.

#include "ZipFixture.h"
#include "core/model/CodecTables.h"
#include "platform/DesktopOpen.h"
#include "tests/shared/DialogTestSupport.h"
#include "tests/shared/LocalHttpServer.h"
#include "tests/shared/RecordedOpenings.h"
#include "ui/shell/MakerLinks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tvx::test;
using tvx::test::dialog::BuildZip;

namespace {

// Fixture adding a local HTTP server that serves the update archive, and a record of the links the
// notice opens.
class SettingsDialogUpdateTest : public SettingsDialogFixture {
protected:
    void SetUp() override {
        SettingsDialogFixture::SetUp();
        ASSERT_TRUE(server.Running());
        // The file at UpdateStampPath is deleted here and recreated empty in TearDown, so every
        // test starts and ends with the same file on disk.
        std::filesystem::remove(UpdateStampPath());
    }
    void TearDown() override {
        // Puts the scripted message-box answer back to cancel, because a test may have set it to
        // OK.
        SetBoxAnswer(wxID_CANCEL);
        std::ofstream stamp(UpdateStampPath());
        SettingsDialogFixture::TearDown();
    }

    LocalHttpServer server;
    tvx::test::RecordedOpenings openings;
};

TEST_F(SettingsDialogUpdateTest, NewerBuildShowsTheNoticeAboveTheDialog) {
    // The archive's text file names build 545, which this test expects to be taken as newer, so
    // the notice is raised.
    server.Serve("/Changelog_Tessavox.zip",
                 LocalHttpServer::Whole(BuildZip({{"Tessavox.txt", "545\n"}}), "application/zip"));
    auto host = MakeHost(kHostPremierePro);
    host->updateArchiveUrl = server.Url("/Changelog_Tessavox.zip");
    auto info = ConfirmedSettings();
    // Answering OK on the notice is what leads to the download link being opened, checked below.
    SetBoxAnswer(wxID_OK);
    const wxWindow* shownDialog = nullptr;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        shownDialog = &dialog;
        // The check runs while the dialog is open, so the script waits until a box is recorded,
        // with 20000 as its limit.
        EXPECT_TRUE(PumpUntil([&] { return !RecordedBoxes().empty(); }, 20000));
        PressCancel(dialog);
    });
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].caption, "Update !");
    EXPECT_EQ(RecordedBoxes()[0].parent, shownDialog);
    EXPECT_EQ(openings.opened, std::vector<std::string>{tvx::kProductDownloadUrl});
    // Exactly one fetch of the archive, and a nonzero last-check time once it has run.
    EXPECT_EQ(server.Requests("/Changelog_Tessavox.zip"), 1);
    EXPECT_NE(host->onlineUpdateCheckLastTime, 0);
}

} // namespace
