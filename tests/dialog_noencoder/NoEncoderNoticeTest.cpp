/*
 * Opens the settings dialog for a desktop host whose encoder probe finds nothing, then checks the
 * help panel. The probe's fields are shared with the dialog under its mutex. Before the dialog
 * opens, the probe must not have run yet, so pointing its install folder at a path that does not
 * exist still counts. Once inside the dialog, it has run and found nothing. The Encoding and
 * Settings pages' help texts both end with the same notice, coloured red, while a control's own
 * help leaves it out.
 */
#include "core/model/CodecTables.h"
#include "core/runner/TestFFmpeg.h"
#include "tests/shared/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <mutex>
#include <wx/richtext/richtextctrl.h>

using namespace tvx::test;

namespace {

class NoEncoderNoticeTest : public SettingsDialogFixture {};

TEST_F(NoEncoderNoticeTest, BothPagesEndWithTheRedNotice) {
    auto host = MakeHost(kHostDesktop);
    // The probe the dialog will use, with the shared install folder pointed nowhere: the real
    // one may exist on a developer's machine.
    TestFFmpeg* probe = GetTestFFmpeg(host->moduleFolder, *host->errorHandler);
    {
        std::lock_guard lock(probe->probeMutex);
        // A probe that has already run would ignore the new folder, so the test stops here rather
        // than pass by chance.
        ASSERT_FALSE(probe->probed);
        probe->defaultMediaCoreFolder = wxT("/nonexistent-tvx-mediacore/");
    }
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        wxString resultText;
        {
            std::lock_guard lock(probe->probeMutex);
            ASSERT_TRUE(probe->probed);
            EXPECT_FALSE(probe->found);
            resultText = probe->resultText;
        }
        // The notice names the module folder and ends with the probe's own result text, copied
        // under the lock above.
        const wxString notice =
            "\n\nffvantor executable was not found or not up-to-date !\nPlease reinstall the "
            "plugin by downloading again the installer and launching it again. ffvantor should "
            "be next to the plugins in the folder : " +
            host->moduleFolder + "\n\n" + resultText;
        EXPECT_FALSE(host->moduleFolder.empty());
        EXPECT_EQ(HelpText(dialog), "Video : H264 Q=70 S=5\nAudio : AAC 256k\nRe-importable into "
                                    "Adobe without color shift : Yes\n\nWelcome to Tessavox "
                                    "Exporter !" +
                                        notice);
        wxRichTextAttr style;
        const long at = HelpText(dialog).Find("ffvantor executable");
        ASSERT_NE(at, wxNOT_FOUND);
        // The style is read at a character inside the notice's first word.
        ASSERT_TRUE(dialog.helpText->GetStyle(at + 1, style));
        EXPECT_EQ(style.GetTextColour(), wxColour(180, 15, 5));

        // Over a control: its text alone, no notice.
        auto& radio = Control<wxRadioButton>(dialog, 1003);
        ASSERT_TRUE(MovePointerOnto(radio));
        // Waits until the panel shows control 1003's help before checking that the notice is gone.
        EXPECT_TRUE(PumpUntil([&] { return dialog.ShownHelpId() == 1003; }));
        EXPECT_FALSE(HelpText(dialog).Contains("ffvantor executable"));

        ClickTab(dialog, 1);
        // Page 1 is the Settings page; its help text keeps the same notice after its own sentence.
        EXPECT_EQ(HelpText(dialog), "You can modify Tessavox global settings here." + notice);
        PressCancel(dialog);
    });
}

} // namespace
