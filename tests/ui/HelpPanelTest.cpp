// The help panel with the real pointer (moved by XTest) over the real dialog: the text of the
// control under the pointer, the page's own text a few pixels away, the encoder notice.
#include "core/model/CodecTables.h"
#include "core/runner/TestFFmpeg.h"
#include "tests/shared/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <mutex>
#include <wx/stattext.h>

using namespace tvx::test;

namespace {

// The heading of the help text under the default settings. Tests that change the codec or rate
// mode build their own expected heading instead.
constexpr const char* kDefaultSummary = "Video : H264 Q=70 S=5\nAudio : AAC 256k\nRe-importable "
                                        "into Adobe without color shift : Yes\n\n";

// Adds hover checks to SettingsDialogFixture, which opens the real dialog and moves the real
// pointer.
class HelpPanelTest : public SettingsDialogFixture {
protected:
    // Moves the pointer onto a point of `window` and waits for the panel to say `begins`.
    ::testing::AssertionResult HoverShows(MyDialog& dialog, wxWindow& window, wxPoint screen,
                                          const wxString& begins) {
        // A pointer that never reaches the window is reported apart from a wrong help text.
        if (!MovePointerOnto(window, screen))
            return ::testing::AssertionFailure() << "the pointer never reached the window";
        // The text changes only after pointer events reach the dialog, so the check waits for it
        // instead of reading it at once.
        if (PumpUntil([&] { return HelpText(dialog).StartsWith(begins); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the help panel reads: " << HelpText(dialog);
    }
    ::testing::AssertionResult HoverShows(MyDialog& dialog, wxWindow& window,
                                          const wxString& begins) {
        // The default point is the window's centre in screen coordinates.
        const wxRect r = window.GetScreenRect();
        return HoverShows(dialog, window, wxPoint(r.x + r.width / 2, r.y + r.height / 2), begins);
    }

    static wxString Summary() { return kDefaultSummary; }
};

TEST_F(HelpPanelTest, AControlShowsTheSummaryAndItsText) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        EXPECT_TRUE(HoverShows(dialog, Control<wxRadioButton>(dialog, 1004),
                               Summary() + "Choose the compression method"));
        // ShownHelpId follows the control whose text is shown, here the hovered radio button.
        EXPECT_EQ(dialog.ShownHelpId(), 1004);
        // No encoder notice over a control.
        EXPECT_FALSE(HelpText(dialog).Contains("executable"));
        EXPECT_TRUE(HoverShows(dialog, Control<qmSpinSlider>(dialog, 1014),
                               Summary() + "Video encoding speed defines"));
        // With the default rate mode, the Speed text uses its "quality" wording.
        EXPECT_TRUE(HelpText(dialog).Contains("while keeping the same quality."));
        EXPECT_TRUE(HoverShows(dialog, Control<wxStaticText>(dialog, 1005),
                               Summary() + "Codecs currently available are :"));
        PressCancel(dialog);
    });
}

TEST_F(HelpPanelTest, HapRowsAndTheirLabels) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        // Choosing Hap turns the heading into the Hap video and audio lines. The short pump lets
        // the rows change before the hovers.
        ChooseCodec(dialog, kCodecHap);
        Pump(50);
        const wxString hap = "Video : Hap\nAudio : WAV PCM\n\n";
        EXPECT_TRUE(HoverShows(dialog, Control<wxStaticText>(dialog, 1033),
                               hap + "Disable compression with the lossless Snappy algorithm"));
        EXPECT_TRUE(HoverShows(dialog, Control<wxStaticText>(dialog, 1035),
                               hap + "When Snappy compression is used"));
        EXPECT_TRUE(HoverShows(dialog, Control<wxChoice>(dialog, 1047),
                               hap + "Different algorithms for the DXT texture encoding"));
        PressCancel(dialog);
    });
}

TEST_F(HelpPanelTest, SpeedTextSaysBitrateForTheBitrateTradeoff) {
    auto host = MakeHost(kHostPremierePro);
    // Confirmed settings are switched to H265 with a bitrate rate mode, so the Speed text must use
    // its bitrate wording and its H265 ending.
    auto info = ConfirmedSettings();
    info->codecKind = kCodecH265;
    info->rateMode = kRateBitRate;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        EXPECT_TRUE(HoverShows(dialog, Control<qmSpinSlider>(dialog, 1014), "Video : H265"));
        // The heading can appear before the Speed text does, so the Speed text is awaited on its
        // own.
        EXPECT_TRUE(PumpUntil([&] { return HelpText(dialog).Contains("Video encoding speed"); }));
        const wxString text = HelpText(dialog);
        EXPECT_TRUE(text.Contains("while keeping the same bitrate.")) << text;
        EXPECT_TRUE(text.Contains("but lower quality :")) << text;
        EXPECT_TRUE(text.EndsWith("Above 6 should be faster than Adobe H264 compressor")) << text;
        PressCancel(dialog);
    });
}

TEST_F(HelpPanelTest, ThreePixelsFromEveryControlShowsThePageText) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        auto& codec = Control<wxChoice>(dialog, 1006);
        EXPECT_TRUE(HoverShows(dialog, codec, Summary() + "Codecs currently available"));
        const wxRect r = codec.GetScreenRect();
        // r.GetRight() + 1 is the first pixel outside the choice, so +3 is three pixels off and +2
        // is two.
        const int y = r.y + r.height / 2;
        // Right of the choice lies the page's margin: nothing else is near.
        EXPECT_TRUE(HoverShows(dialog, *dialog.mainPanel, wxPoint(r.GetRight() + 1 + 3, y),
                               Summary() + "Welcome to Tessavox Exporter !"));
        EXPECT_EQ(HelpText(dialog), Summary() + "Welcome to Tessavox Exporter !");
        // Help id 1 belongs to the page's own text.
        EXPECT_EQ(dialog.ShownHelpId(), 1);
        // Two pixels away still counts as over it.
        EXPECT_TRUE(HoverShows(dialog, *dialog.mainPanel, wxPoint(r.GetRight() + 1 + 2, y),
                               Summary() + "Codecs currently available"));

        // Left of the row labels, three pixels off.
        auto& label = Control<wxStaticText>(dialog, 1005);
        const wxRect l = label.GetScreenRect();
        // l.x - 3 is three pixels left of the label's first column.
        EXPECT_TRUE(HoverShows(dialog, *dialog.mainPanel, wxPoint(l.x - 3, l.y + l.height / 2),
                               Summary() + "Welcome to Tessavox Exporter !"));
        PressCancel(dialog);
    });
}

// The user changes the codec with the wheel, the pointer resting on the choice: the panel says
// what is chosen now, not what was.
TEST_F(HelpPanelTest, AChangeUnderTheRestingPointerRewritesTheSummary) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        auto& codec = Control<wxChoice>(dialog, 1006);
        EXPECT_TRUE(HoverShows(dialog, codec, Summary() + "Codecs currently available"));
        const wxRect r = codec.GetScreenRect();
        const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
        // Three notches from H.264, past H.264 YouTube and H.264 RGB, to H.265.
        ASSERT_TRUE(TurnWheelOver(codec, centre, 3, true));
        ASSERT_TRUE(PumpUntil([&] { return codec.GetSelection() == 3; }))
            << codec.GetStringSelection();
        // The heading must follow the new codec while the choice's own text stays, and ShownHelpId
        // stays on the choice.
        EXPECT_TRUE(PumpUntil([&] {
            return HelpText(dialog).StartsWith("Video : H265 Q=70 S=5\n") &&
                   HelpText(dialog).Contains("Codecs currently available");
        })) << HelpText(dialog);
        EXPECT_EQ(dialog.ShownHelpId(), 1006);

        // Any change of a setting does the same: the Speed text follows the tradeoff.
        auto& speed = Control<qmSpinSlider>(dialog, 1014);
        EXPECT_TRUE(HoverShows(dialog, speed, "Video : H265 Q=70 S=5"));
        ASSERT_TRUE(PumpUntil([&] { return HelpText(dialog).Contains("Video encoding speed"); }));
        EXPECT_TRUE(HelpText(dialog).Contains("while keeping the same quality."));
        // Clicking radio button 1003 must turn the heading into a rate in Mbps and the Speed text
        // into its bitrate wording, with the pointer elsewhere.
        Click(Control<wxRadioButton>(dialog, 1003));
        EXPECT_TRUE(PumpUntil([&] {
            return HelpText(dialog).Contains("while keeping the same bitrate.") &&
                   HelpText(dialog).StartsWith("Video : H265 4.0 Mbps S=5\n");
        })) << HelpText(dialog);
        // Moves the pointer into the screen corner so it no longer rests on a control while the
        // dialog closes.
        ParkPointer(wxPoint(2, 2));
        PressCancel(dialog);
    });
}

TEST_F(HelpPanelTest, SettingsPageShowsWhereTheEncoderWasFound) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        ClickTab(dialog, 1);
        TestFFmpeg* probe = GetTestFFmpeg(host->moduleFolder, *host->errorHandler);
        // The probe result is read under its mutex, like any other reader of it.
        std::lock_guard lock(probe->probeMutex);
        ASSERT_TRUE(probe->found) << probe->resultText;
        const wxString location = "Local (" + host->moduleFolder + ")";
        EXPECT_EQ(probe->locationText, location);
        // The Settings page text is followed by the notice of where the encoder was found and then
        // by the probe's own output.
        const wxString expected = wxString("You can modify Tessavox global settings here.") +
                                  "\n\nFFVantor executable was found in " + location + " !\n" +
                                  probe->resultText;
        EXPECT_EQ(HelpText(dialog), expected);
        EXPECT_TRUE(probe->resultText.StartsWith("ffvantor version 4.1-103"));

        wxRichTextCtrl& text = *dialog.helpText;
        const wxString value = text.GetValue();
        const long lead = value.Find("FFVantor");
        const long where = value.Find(location);
        ASSERT_NE(lead, wxNOT_FOUND);
        ASSERT_NE(where, wxNOT_FOUND);
        wxRichTextAttr first, notice, bold, after;
        // Styles are sampled one character into each run: the page text, the notice, the location,
        // and the second-to-last character.
        ASSERT_TRUE(text.GetStyle(2, first));
        ASSERT_TRUE(text.GetStyle(lead + 1, notice));
        ASSERT_TRUE(text.GetStyle(where + 1, bold));
        ASSERT_TRUE(text.GetStyle(value.length() - 2, after));
        // The page text uses theme colour 1. The notice and everything after it are green, and
        // only the location is bold.
        EXPECT_EQ(first.GetTextColour(), host->GetThemeColour(1));
        EXPECT_EQ(notice.GetTextColour(), wxColour(15, 160, 5));
        EXPECT_NE(notice.GetFontWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(bold.GetTextColour(), wxColour(15, 160, 5));
        EXPECT_EQ(bold.GetFontWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(after.GetTextColour(), wxColour(15, 160, 5));
        EXPECT_NE(after.GetFontWeight(), wxFONTWEIGHT_BOLD);

        EXPECT_TRUE(HoverShows(dialog, Control<wxStaticText>(dialog, 1069),
                               "All relevant options going to change the render's filename"));
        EXPECT_TRUE(
            HoverShows(dialog, Control<wxCheckBox>(dialog, 1072), "Add a 'fake' Adobe XMP"));

        // Away from the page's controls: the page text again, with the notice.
        const wxRect page = dialog.settingsPage->GetScreenRect();
        // 8 pixels left of the Settings page lies the main panel, outside the page's controls.
        EXPECT_TRUE(HoverShows(dialog, *dialog.mainPanel,
                               wxPoint(page.x - 8, page.y + page.height / 2),
                               "You can modify Tessavox global"));
        EXPECT_TRUE(HelpText(dialog).Contains("FFVantor executable was found in "));

        // The help panel has no place on the About page.
        ClickTab(dialog, 3);
        // The About page hides the help panel. Back on page 0, the panel shows the welcome text
        // again.
        EXPECT_FALSE(dialog.helpPanel->IsShown());
        ClickTab(dialog, 0);
        EXPECT_TRUE(dialog.helpPanel->IsShown());
        EXPECT_TRUE(PumpUntil([&] {
            return HelpText(dialog) == Summary() + "Welcome to Tessavox Exporter !";
        })) << HelpText(dialog);
        PressCancel(dialog);
    });
}

// The help is written before the dialog shows its first page: one opened on the Settings page
// shows the Encoding page's text until the pointer or the user changes it.
TEST_F(HelpPanelTest, OpenedOnTheSettingsPageShowsTheEncodingText) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 1, [&](MyDialog& dialog) {
        EXPECT_EQ(dialog.currentPage, 1);
        EXPECT_TRUE(dialog.settingsPage->IsShown());
        // The dialog opened on page 1, yet the help reads the text of page 0.
        EXPECT_EQ(HelpText(dialog), Summary() + "Welcome to Tessavox Exporter !");
        ClickTab(dialog, 0);
        // Leaving the Settings page and coming back makes it write its own text.
        ClickTab(dialog, 1);
        EXPECT_TRUE(HelpText(dialog).StartsWith("You can modify Tessavox global settings here."));
        PressCancel(dialog);
    });
}

TEST_F(HelpPanelTest, HoverMapFollowsTheShownRows) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        // Collects the ids of the current hover rectangles.
        const auto ids = [&] {
            std::set<int> seen;
            for (int i = 0; i < dialog.HoverCount(); ++i)
                seen.insert(dialog.HoverRects()[i].id);
            return seen;
        };
        // The map is rebuilt before each read so it matches the rows shown now.
        dialog.RefreshHelp(true, -1);
        std::set<int> shown = ids();
        EXPECT_TRUE(shown.count(1006) && shown.count(1005) && shown.count(1008));
        EXPECT_FALSE(shown.count(1047)); // Algorithm is a Hap row
        ChooseCodec(dialog, kCodecHap);
        dialog.RefreshHelp(true, -1);
        shown = ids();
        EXPECT_TRUE(shown.count(1047) && shown.count(1046) && shown.count(1034));
        // After choosing Hap, id 1008 leaves the map and the Hap rows join it.
        EXPECT_FALSE(shown.count(1008));
        for (int i = 0; i < dialog.HoverCount(); ++i)
            EXPECT_GT(dialog.HoverRects()[i].id, 0);
        PressCancel(dialog);
    });
}

} // namespace
