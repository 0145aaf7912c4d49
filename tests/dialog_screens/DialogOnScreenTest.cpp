// The settings dialog as each deliverable opens it, on this process's own screen and font: the
// whole window and its OK and Cancel buttons on the screen, every row that a codec or a switch
// shows within reach, no text cut off, and the help text scrolling exactly when it is too long.

#include "ScreenUnderTest.h"
#include "core/model/CodecTables.h"
#include "tests/shared/DialogTestSupport.h"
#include "ui/controls/qmConditionalGridItem.h"
#include "ui/dialog/DialogGeometry.h"

#include <algorithm>
#include <sstream>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

using namespace tvx::test;
using namespace tvx::test::screens;

namespace {

std::string Show(const wxRect& rect) {
    std::ostringstream text;
    text << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    return text.str();
}

// The client area of the display the dialog is on, as the desktop leaves it to windows.
wxRect ClientArea(const wxWindow& window) {
    int index = wxDisplay::GetFromWindow(&window);
    if (index == wxNOT_FOUND)
        index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

// The window manager places and frames a new window in steps of its own: the dialog has
// settled once its rectangle stops changing.
void WaitUntilSettled(wxDialog& dialog) {
    wxRect last = dialog.GetRect();
    int still = 0;
    for (int round = 0; round < 40 && still < 4; ++round) {
        Pump(50);
        const wxRect now = dialog.GetRect();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

void ExpectButtonsOnScreen(MyDialog& dialog, const std::string& context) {
    const wxRect area = ClientArea(dialog);
    EXPECT_TRUE(area.Contains(dialog.GetRect()))
        << context << ": the window " << Show(dialog.GetRect()) << " leaves the screen's area "
        << Show(area);
    const wxRect panel = dialog.mainPanel->GetScreenRect();
    for (wxButton* button : {dialog.okButton, dialog.cancelButton}) {
        const wxRect shown = button->GetScreenRect();
        EXPECT_TRUE(button->IsShownOnScreen()) << context;
        EXPECT_TRUE(area.Contains(shown) && panel.Contains(shown))
            << context << ": " << button->GetLabel().utf8_string() << " at " << Show(shown)
            << " is not wholly on the screen " << Show(area) << " and in the window "
            << Show(panel);
    }
}

// Every text control shows its whole text: it got at least the size it asks for.
void ExpectNothingClipped(wxWindow& root, const std::string& context) {
    for (wxWindow* child : root.GetChildren()) {
        if (!child->IsShown())
            continue;
        // C++'s own cast: the toolkit's cast trusts its class information, which can name a
        // kind the C++ object is not (the undefined-behaviour checks catch such a downcast).
        const bool measured = dynamic_cast<wxStaticText*>(child) != nullptr ||
                              dynamic_cast<wxCheckBox*>(child) != nullptr ||
                              dynamic_cast<wxRadioButton*>(child) != nullptr ||
                              dynamic_cast<wxButton*>(child) != nullptr ||
                              dynamic_cast<wxChoice*>(child) != nullptr ||
                              dynamic_cast<wxSpinCtrl*>(child) != nullptr ||
                              dynamic_cast<wxSpinCtrlDouble*>(child) != nullptr ||
                              dynamic_cast<wxGenericHyperlinkCtrl*>(child) != nullptr;
        if (measured) {
            const wxSize best = child->GetBestSize();
            const wxSize given = child->GetSize();
            wxString text = child->GetLabel();
            if (auto* choice = dynamic_cast<wxChoice*>(child))
                text = choice->GetStringSelection();
            EXPECT_TRUE(given.x >= best.x && given.y >= best.y)
                << context << ": \"" << text.utf8_string() << "\" ("
                << child->GetClassInfo()->GetClassName() << " " << child->GetId() << ") has "
                << given.x << "x" << given.y << ", needs " << best.x << "x" << best.y;
        }
        ExpectNothingClipped(*child, context);
    }
}

// One window of a grid row and the border its cell gives it.
struct RowWindow {
    wxWindow* window;
    int flags;
    int border;
};

// The windows of one grid row: its label and its control, or each window of its row sizer.
std::vector<RowWindow> RowWindows(const qmConditionalGridItem& row) {
    std::vector<RowWindow> windows{{row.label, 0, 0}};
    if (row.controlIsSizer && row.controlSizer != nullptr) {
        for (wxSizerItem* item : row.controlSizer->GetChildren()) {
            if (item->IsWindow() && item->GetWindow()->IsShown())
                windows.push_back({item->GetWindow(), row.controlFlags, row.controlBorder});
        }
    } else if (row.control != nullptr) {
        windows.push_back({row.control, row.controlFlags, row.controlBorder});
    }
    return windows;
}

// The part of a window its cell means to show: a negative border lets a control reach past its
// cell on purpose (over the toolkit's own padding), by that many pixels on the flagged sides.
wxRect MeantToShow(const RowWindow& part) {
    wxRect rect = part.window->GetScreenRect();
    if (part.border >= 0)
        return rect;
    const int over = -part.border;
    if (part.flags & wxTOP) {
        rect.y += over;
        rect.height -= over;
    }
    if (part.flags & wxBOTTOM)
        rect.height -= over;
    if (part.flags & wxLEFT) {
        rect.x += over;
        rect.width -= over;
    }
    if (part.flags & wxRIGHT)
        rect.width -= over;
    return rect;
}

// Every visible row of the Encoding page can be brought into view: scrolled to, each of its
// windows lies wholly inside the page's view and on the screen.
void ExpectRowsReachable(MyDialog& dialog, const std::string& context) {
    wxWindow& page = *dialog.encodingPage;
    // A page body that cannot scroll shows what its size shows, no more.
    auto* scrolled = dynamic_cast<wxScrolledWindow*>(&page);
    Pump(50);
    const wxRect area = ClientArea(dialog);
    int stepX = 0;
    int stepY = 0;
    if (scrolled != nullptr)
        scrolled->GetScrollPixelsPerUnit(&stepX, &stepY);
    const auto& rows = dialog.EncodingGrid()->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i]->visible)
            continue;
        for (const RowWindow& part : RowWindows(*rows[i])) {
            wxWindow* window = part.window;
            if (scrolled != nullptr) {
                const wxPoint logical = scrolled->CalcUnscrolledPosition(window->GetPosition());
                scrolled->Scroll(stepX > 0 ? logical.x / stepX : 0,
                                 stepY > 0 ? logical.y / stepY : 0);
                Pump(5);
            }
            const wxRect view =
                wxRect(page.ClientToScreen(wxPoint(0, 0)), page.GetClientSize()).Intersect(area);
            const wxRect shown = MeantToShow(part);
            EXPECT_TRUE(window->IsShownOnScreen() && view.Contains(shown))
                << context << ": row " << i << " (" << rows[i]->labelText.utf8_string()
                << ") window " << window->GetId() << " at " << Show(shown)
                << " cannot be brought into the page's view " << Show(view);
        }
    }
    if (scrolled != nullptr)
        scrolled->Scroll(0, 0);
    Pump(5);
}

class DialogOnScreen : public DialogAtEachPlace {
protected:
    std::string ShotName(const std::string& what) const {
        return std::string("screen_") + SetupName() + "_" + GetParam().name + "_" + what;
    }
};

TEST_P(DialogOnScreen, OpensWhollyOnScreenWithOkAndCancel) {
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    bool ran = false;
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        WaitUntilSettled(dialog);
        ran = true;
        ExpectButtonsOnScreen(dialog, Context("first opening"));
        SaveScreenshot(dialog, ShotName("opened"));
        PressCancel(dialog);
    });
    EXPECT_TRUE(ran);
}

TEST_P(DialogOnScreen, StoredSizeLargerThanTheScreenStillFits) {
    WriteConfigIni("windowWidth=4000\nwindowHeight=3000\nversion=11202\n");
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        WaitUntilSettled(dialog);
        ExpectButtonsOnScreen(dialog, Context("stored size 4000x3000"));
        PressCancel(dialog);
    });
}

TEST_P(DialogOnScreen, EveryRowReachableAndNothingClippedAcrossCodecSwitches) {
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    // Opened on the codec with the fewest rows, as the users did.
    settings->codecKind = kCodecProRes422HQ;
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        WaitUntilSettled(dialog);
        SwitchToPage(dialog, 1);
        ExpectNothingClipped(*dialog.settingsPage, Context("Settings page"));
        // The Settings page's long rows take no more from the help panel than leaves its text
        // readable, words whole.
        EXPECT_GE(dialog.helpText->GetSize().x,
                  tvx::HelpTextMinWidth(dialog.helpText->GetCharWidth()))
            << Context("help text beside the Settings page");
        SwitchToPage(dialog, 0);
        ExpectNothingClipped(*dialog.encodingPage, Context("ProRes 422 HQ"));

        ChooseCodec(dialog, kCodecH264);
        ExpectRowsReachable(dialog, Context("ProRes 422 HQ then H.264"));
        ExpectNothingClipped(*dialog.encodingPage, Context("H.264"));
        if (host->isPremiereFamily) {
            Tick(Control<wxCheckBox>(dialog, 1073), true);
            Click(Control<wxRadioButton>(dialog, 1039));
            ASSERT_TRUE(dialog.EncodingGrid()->Rows()[MyDialog::kRowRemoveDuplicates]->visible);
            ExpectRowsReachable(dialog, Context("H.264, MultiRender, AAC"));
            ExpectNothingClipped(*dialog.encodingPage, Context("H.264, MultiRender, AAC"));
        } else {
            Click(Control<wxRadioButton>(dialog, 1039));
            ExpectRowsReachable(dialog, Context("H.264, AAC"));
        }
        SaveScreenshot(dialog, ShotName("h264"));

        // The labels at their widest texts.
        auto& speed = Control<qmSpinSlider>(dialog, 1014);
        auto& gop = Control<qmSpinSlider>(dialog, 1032);
        auto& audio = Control<qmSpinSlider>(dialog, 1043);
        for (const auto& [speedAt, gopAt, audioAt] :
             {std::tuple{8, 200, 0}, std::tuple{0, 0, 512}, std::tuple{3, 1, 100}}) {
            MoveSlider(speed, speedAt);
            MoveSlider(gop, gopAt);
            MoveSlider(audio, audioAt);
            Pump(20);
            ExpectNothingClipped(*dialog.encodingPage,
                                 Context("speed " + std::to_string(speedAt) + ", GOP " +
                                         std::to_string(gopAt) + ", audio " +
                                         std::to_string(audioAt)));
        }
        Click(Control<wxRadioButton>(dialog, 1003));
        for (int position : {0, 300, 1000, 2000}) {
            MoveSlider(Control<qmSpinSlider>(dialog, 1009), position);
            Pump(10);
            ExpectNothingClipped(*dialog.encodingPage,
                                 Context("bit rate at " + std::to_string(position)));
        }
        Click(Control<wxRadioButton>(dialog, 1004));
        for (int position : {0, 200, 500, 2000}) {
            MoveSlider(Control<qmSpinSlider>(dialog, 1011), position);
            Pump(10);
            ExpectNothingClipped(*dialog.encodingPage,
                                 Context("file size at " + std::to_string(position)));
        }

        for (int64_t kind :
             {kCodecHap, kCodecAnimatedGif, kCodecProRes4444, kCodecH265, kCodecH264YouTube}) {
            ChooseCodec(dialog, kind);
            const std::string context = Context("codec " + std::to_string(kind));
            ExpectRowsReachable(dialog, context);
            ExpectNothingClipped(*dialog.encodingPage, context);
        }
        ExpectButtonsOnScreen(dialog, Context("after the codec switches"));
        PressCancel(dialog);
    });
}

// The page's rows fit its width: nothing to scroll to sideways, and every shown window of the
// page ends inside its view (a control whose cell lets it reach past on purpose, by that much
// less).
void ExpectNoSidewaysScroll(wxScrolledWindow& page, const std::vector<RowWindow>& parts,
                            const std::string& context) {
    Pump(50);
    const int width = page.GetClientSize().x;
    EXPECT_LE(page.GetVirtualSize().x, width)
        << context << ": the page is " << page.GetVirtualSize().x << " px wide in a view of "
        << width << " px and scrolls sideways";
    for (const RowWindow& part : parts) {
        wxWindow* window = part.window;
        if (!window->IsShown())
            continue;
        const int over = part.border < 0 && (part.flags & wxRIGHT) ? -part.border : 0;
        const int right =
            page.CalcUnscrolledPosition(window->GetPosition()).x + window->GetSize().x - over;
        EXPECT_LE(right, width) << context << ": window " << window->GetId() << " ("
                                << window->GetClassInfo()->GetClassName() << " \""
                                << window->GetLabel().utf8_string() << "\") ends at " << right
                                << " px, past the view's " << width << " px";
    }
}

std::vector<RowWindow> ShownRowWindows(MyDialog& dialog) {
    std::vector<RowWindow> parts;
    for (const auto& row : dialog.EncodingGrid()->Rows()) {
        if (!row->visible)
            continue;
        for (const RowWindow& part : RowWindows(*row))
            parts.push_back(part);
    }
    return parts;
}

std::vector<RowWindow> ChildWindows(wxWindow& page) {
    std::vector<RowWindow> parts;
    for (wxWindow* child : page.GetChildren())
        parts.push_back({child, 0, 0});
    return parts;
}

TEST_P(DialogOnScreen, NoPageScrollsSideways) {
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        WaitUntilSettled(dialog);
        SwitchToPage(dialog, 1);
        ExpectNoSidewaysScroll(*dialog.settingsPage, ChildWindows(*dialog.settingsPage),
                               Context("Settings page"));
        SwitchToPage(dialog, 0);
        ChooseCodec(dialog, kCodecH264);
        Click(Control<wxRadioButton>(dialog, 1039));
        if (host->isPremiereFamily) {
            Tick(Control<wxCheckBox>(dialog, 1073), true);
            ASSERT_TRUE(dialog.EncodingGrid()->Rows()[MyDialog::kRowRemoveDuplicates]->visible);
        }
        ExpectNoSidewaysScroll(*dialog.encodingPage, ShownRowWindows(dialog),
                               Context("H.264, AAC, MultiRender"));
        SaveScreenshot(dialog, ShotName("widest_rows"));
        for (int64_t kind : {kCodecHap, kCodecAnimatedGif, kCodecProRes4444, kCodecH265}) {
            ChooseCodec(dialog, kind);
            ExpectNoSidewaysScroll(*dialog.encodingPage, ShownRowWindows(dialog),
                                   Context("codec " + std::to_string(kind)));
        }
        PressCancel(dialog);
    });
}

// GTK shows a scroll bar that its policy allows exactly when its range exceeds its page.
bool VerticalBarShown(wxRichTextCtrl& help) {
    return help.IsScrollbarShown(wxVERTICAL) &&
           help.GetScrollRange(wxVERTICAL) > help.GetScrollThumb(wxVERTICAL);
}

// The help text shows a vertical scroll bar exactly when its text is taller than the control;
// answers whether it was.
bool ExpectScrollBarMatchesText(MyDialog& dialog, const std::string& context) {
    wxRichTextCtrl& help = *dialog.helpText;
    Pump(50);
    help.LayoutContent();
    Pump(20);
    const int textHeight = help.GetBuffer().GetCachedSize().y;
    const int viewHeight = help.GetClientSize().y;
    const bool overflows = textHeight > viewHeight;
    EXPECT_EQ(VerticalBarShown(help), overflows)
        << context << ": text " << textHeight << " px high in a view of " << viewHeight
        << " px; range " << help.GetScrollRange(wxVERTICAL) << ", thumb "
        << help.GetScrollThumb(wxVERTICAL);
    return overflows;
}

TEST_P(DialogOnScreen, HelpTextScrollsWhenItDoesNotFit) {
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        WaitUntilSettled(dialog);
        SwitchToPage(dialog, 1);
        ExpectScrollBarMatchesText(dialog, Context("Settings page text"));
        SwitchToPage(dialog, 0);
        ExpectScrollBarMatchesText(dialog, Context("Encoding page text"));

        // The longest help text: the codec list.
        auto& codec = Control<wxChoice>(dialog, 1006);
        ASSERT_TRUE(MovePointerOnto(codec));
        ASSERT_TRUE(PumpUntil([&] { return dialog.ShownHelpId() == 1006; }));
        ExpectScrollBarMatchesText(dialog, Context("Video Codec help"));
        SaveScreenshot(dialog, ShotName("codec_help"));
        // Whatever the screen, a text longer than the panel (here the codec help three times
        // over) gets the bar that lets it be read to its end.
        const wxString codecHelp = dialog.helpText->GetValue();
        dialog.helpText->AppendText(codecHelp + codecHelp);
        EXPECT_TRUE(ExpectScrollBarMatchesText(dialog, Context("three codec helps")))
            << "three codec help texts fit the help panel";
        SaveScreenshot(dialog, ShotName("long_help"));
        ParkPointer(wxPoint(2, 2));
        PressCancel(dialog);
    });
}

// Whether the help text shows its last line.
bool ScrolledToTheEnd(wxRichTextCtrl& help) {
    return help.GetScrollPos(wxVERTICAL) + help.GetScrollThumb(wxVERTICAL) >=
           help.GetScrollRange(wxVERTICAL);
}

// The user reads a control's help that the panel cannot show whole: moving the pointer from the
// control onto the help text keeps that text (the way there passes places near no control), and
// the wheel over it scrolls it to its end.
TEST_P(DialogOnScreen, AHelpTextOnShowCanBeReadToItsEnd) {
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        WaitUntilSettled(dialog);
        SwitchToPage(dialog, 0);
        wxRichTextCtrl& help = *dialog.helpText;
        struct Row {
            int id;
            const char* begins;
        };
        for (const Row& row :
             {Row{1025, "Colors settings :"}, Row{1006, "Codecs currently available are :"}}) {
            const std::string context = Context("help of " + std::to_string(row.id));
            wxWindow& control = Control<wxChoice>(dialog, row.id);
            ASSERT_TRUE(MovePointerOnto(control)) << context;
            ASSERT_TRUE(PumpUntil([&] { return dialog.ShownHelpId() == row.id; })) << context;
            const wxString shown = HelpText(dialog);
            ASSERT_TRUE(shown.Contains(row.begins)) << context << ": " << shown;

            // Straight across to the help text, as a hand moves, through the margins (and over
            // the row's other controls, whose help is the same).
            const wxRect from = control.GetScreenRect();
            const wxRect to = help.GetScreenRect();
            const int y = std::clamp(from.y + from.height / 2, to.y + 10, to.GetBottom() - 10);
            wxUIActionSimulator sim;
            for (int x = from.GetRight(); x < to.x + 24; x += 6) {
                sim.MouseMove(x, y);
                Pump(5);
            }
            ASSERT_TRUE(MovePointerOnto(help, wxPoint(to.x + 24, y))) << context;
            EXPECT_TRUE(PumpUntil([&] { return HelpText(dialog) == shown; }))
                << context << ": on the help text it reads " << HelpText(dialog);

            help.LayoutContent();
            Pump(20);
            const bool overflows = help.GetBuffer().GetCachedSize().y > help.GetClientSize().y;
            for (int notch = 0; notch < 100 && !ScrolledToTheEnd(help); ++notch) {
                ASSERT_TRUE(TurnWheelOver(help, wxPoint(to.x + 24, y), 1, true));
                const int before = help.GetScrollPos(wxVERTICAL);
                PumpUntil([&] { return help.GetScrollPos(wxVERTICAL) != before; }, 500);
            }
            EXPECT_TRUE(ScrolledToTheEnd(help))
                << context << ": the wheel stopped at " << help.GetScrollPos(wxVERTICAL) << " of "
                << help.GetScrollRange(wxVERTICAL) << " (thumb " << help.GetScrollThumb(wxVERTICAL)
                << ")";
            EXPECT_EQ(HelpText(dialog), shown) << context;
            if (overflows) {
                EXPECT_GT(help.GetScrollPos(wxVERTICAL), 0) << context;
            }
            SaveScreenshot(dialog, ShotName("help_" + std::to_string(row.id) + "_read"));
            ParkPointer(wxPoint(2, 2));
        }
        PressCancel(dialog);
    });
}

INSTANTIATE_TEST_SUITE_P(Places, DialogOnScreen, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
