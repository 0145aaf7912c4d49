/*
 * Drives a TestShellDialog with real pointer and keyboard input from wxUIActionSimulator on a live
 * display, and checks how it closes, how it switches tabs, the colours it paints, its sizes, its
 * themed buttons, its slider and spin notifications and its links. SetUp takes the screen lock and
 * builds the dialog. Each test then runs it modally through RunModal, with a script that first
 * calls Settle and then acts on the dialog. The dialog records what it sees in closings,
 * radioEvents, notifications, hoverEvents and pageChanges, and the tests read these after pumping
 * events. Links opened through the opener land in the RecordedOpenings member.
 */
#include "TestShellDialog.h"
#include "platform/DesktopOpen.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/RecordedOpenings.h"
#include "ui/shell/ShellMetrics.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/uiaction.h>

using tvx::test::dialog::TestShellDialog;

namespace {

// Returns the screen-coordinate centre of the window, used as a point to move to before a release.
// For example, the rect (100, 50, 200, 40) gives (200, 70).
wxPoint CentreOf(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

class ShellDialogTest : public testing::Test {
protected:
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        // Windows of parallel test processes would overlap on the one screen, and there is one
        // pointer: one window test at a time.
        screenLock = std::make_unique<tvx::test::XInputLock>();
        // host is already built by its member initializer when SetUp runs, so the dialog gets a
        // live host pointer.
        dialog = std::make_unique<TestShellDialog>(host.get());
    }
    void TearDown() override {
        // The dialog is destroyed here while host still exists, and the following pump lets any
        // events that are still queued run before the next test.
        dialog.reset();
        tvx::test::Pump(20);
    }

    // Waits for the dialog to be on screen and laid out before the script acts on it, with the
    // pointer over it: without a window manager the X keyboard focus follows the pointer.
    void Settle() {
        tvx::test::PumpUntil([&] { return dialog->IsShownOnScreen(); });
        // A short extra pump after the dialog is shown gives layout and first paint time to finish
        // before any coordinates are read.
        tvx::test::Pump(100);
        wxUIActionSimulator sim;
        PointIntoDialog(sim);
    }

    // A spot right of the tabs, where the pointer touches no control.
    void PointIntoDialog(wxUIActionSimulator& sim) {
        const wxRect strip = dialog->tabStrip->GetScreenRect();
        (void)sim;
        // Aims 10 pixels left of the strip's right edge and 4 pixels below its top. For a strip at
        // x = 0 that is 900 wide, GetRight is 899, so the pointer goes to x = 889.
        EXPECT_TRUE(tvx::test::MovePointerOnto(*dialog->tabStrip,
                                               wxPoint(strip.GetRight() - 10, strip.y + 4)));
    }

    // Clicks the centre of a tab with the real pointer.
    void ClickTab(int index, wxUIActionSimulator& sim) {
        // The boxes come from the strip's last layout in client coordinates, so they are converted
        // to screen coordinates for the real pointer. The index must be less than boxes.size(),
        // and these tests use 0 to 3.
        const tvx::TabBox& box = dialog->tabStrip->LastLayout().boxes[index];
        const wxPoint at = dialog->tabStrip->ClientToScreen(
            wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        EXPECT_TRUE(tvx::test::MovePointerOnto(*dialog->tabStrip, at));
        sim.MouseClick();
        // The pump after the click lets the tab change reach the dialog before the caller counts
        // events.
        tvx::test::Pump(120);
    }

    // Counts the radio events with id 0, which the tab tests treat as page switches. Their integer
    // field carries the tab index.
    int TabEvents() const {
        return static_cast<int>(std::count_if(dialog->radioEvents.begin(),
                                              dialog->radioEvents.end(),
                                              [](const auto& e) { return e.id == 0; }));
    }

    // screenLock is declared first, so it is destroyed last: the screen stays locked until the
    // dialog, host and openings are gone.
    std::unique_ptr<tvx::test::XInputLock> screenLock;
    std::unique_ptr<tvxHost> host = tvx::test::MakeAdapterHost();
    std::unique_ptr<TestShellDialog> dialog;
    tvx::test::RecordedOpenings openings;
};

// The pointer hovers first, and the test waits for OK's hover background before clicking. This
// proves the button tracked the pointer before the press that should end the dialog with 5100.
TEST_F(ShellDialogTest, OkByRealClickAfterHover) {
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        wxUIActionSimulator sim;
        EXPECT_TRUE(tvx::test::MovePointerOnto(*dialog->okButton));
        ASSERT_TRUE(tvx::test::PumpUntil(
            [&] { return dialog->okButton->GetBackgroundColour() == wxColour(0, 85, 152); }));
        EXPECT_GT(dialog->hoverEvents, 0);
        sim.MouseClick();
        tvx::test::PumpUntil([&] { return !dialog->closings.empty(); });
    });
    EXPECT_EQ(result, 5100);
    ASSERT_EQ(dialog->closings.size(), 1u);
    EXPECT_EQ(dialog->closings[0], std::make_pair(true, true));
}

TEST_F(ShellDialogTest, CancelByRealClick) {
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        wxUIActionSimulator sim;
        EXPECT_TRUE(tvx::test::MovePointerOnto(*dialog->cancelButton));
        ASSERT_TRUE(tvx::test::PumpUntil(
            [&] { return dialog->cancelButton->GetBackgroundColour() == wxColour(11, 11, 11); }));
        sim.MouseClick();
        tvx::test::PumpUntil([&] { return !dialog->closings.empty(); });
    });
    EXPECT_EQ(result, 5101);
    ASSERT_EQ(dialog->closings.size(), 1u);
    EXPECT_EQ(dialog->closings[0], std::make_pair(true, false));
}

// A test case for Esc: a name for the test's label, and a function that picks which control gets
// the keyboard focus.
struct EscCase {
    const char* name;
    std::function<wxWindow*(TestShellDialog&)> target;
};

// googletest uses this overload to print a case's parameter by its name rather than as raw bytes.
void PrintTo(const EscCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellEscTest : public ShellDialogTest, public testing::WithParamInterface<EscCase> {};

// Esc must cancel no matter which control holds the keyboard: each case focuses its own control
// first, and the pump lets the focus settle.
TEST_P(ShellEscTest, EscInAControlCancels) {
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        GetParam().target(*dialog)->SetFocus();
        tvx::test::Pump(60);
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
        tvx::test::PumpUntil([&] { return !dialog->closings.empty(); });
    });
    EXPECT_EQ(result, 5101);
    ASSERT_EQ(dialog->closings.size(), 1u);
    EXPECT_EQ(dialog->closings[0], std::make_pair(true, false));
}

// The third argument turns each case's name into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Controls, ShellEscTest,
    testing::Values(EscCase{"checkbox", [](TestShellDialog& d) -> wxWindow* { return d.checkBox; }},
                    EscCase{"choice", [](TestShellDialog& d) -> wxWindow* { return d.choice; }},
                    EscCase{
                        "spin_text",
                        [](TestShellDialog& d) -> wxWindow* { return d.realSlider->spinDouble; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellDialogTest, SystemCloseEndsWithCancelCode) {
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        // A close request, not a button, still ends with the cancel code, but the recorded pair is
        // (false, false) rather than the buttons' pairs.
        dialog->Close();
        tvx::test::Pump(50);
    });
    EXPECT_EQ(result, 5101);
    ASSERT_EQ(dialog->closings.size(), 1u);
    EXPECT_EQ(dialog->closings[0], std::make_pair(false, false));
}

TEST_F(ShellDialogTest, ExitCommandClosesLikeTheCloseBox) {
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        // A menu event with this id, handed straight to the dialog's handler, must end the dialog
        // exactly as Close() does.
        wxCommandEvent exit(wxEVT_MENU, 5006);
        dialog->GetEventHandler()->ProcessEvent(exit);
        tvx::test::Pump(50);
    });
    EXPECT_EQ(result, 5101);
    ASSERT_EQ(dialog->closings.size(), 1u);
    EXPECT_EQ(dialog->closings[0], std::make_pair(false, false));
}

TEST_F(ShellDialogTest, TwoEscPressesCloseOnce) {
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        dialog->checkBox->SetFocus();
        tvx::test::Pump(60);
        // What the toolkit sends first for a key, to the control with the keyboard and up to
        // the dialog.
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        // A bare wxKeyEvent carries no key, so the Esc code is set directly before the event is
        // sent twice in a row with no pump between.
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(dialog->checkBox);
        dialog->checkBox->ProcessWindowEvent(esc);
        dialog->checkBox->ProcessWindowEvent(esc);
    });
    EXPECT_EQ(result, 5101);
    // Only one closing is recorded, so the second Esc must not end the dialog again.
    EXPECT_EQ(dialog->closings.size(), 1u);
}

// Shift+Esc must move the dialog to (100, 100) without closing it or changing its size. A later
// space still toggles the checkbox, and EndModal(42) ends the dialog with a code that no button
// produces.
TEST_F(ShellDialogTest, ShiftEscMovesAndKeepsOpen) {
    wxPoint moved;
    wxSize sizeBefore, sizeAfter;
    const int result = tvx::test::RunModal(*dialog, [&] {
        Settle();
        sizeBefore = dialog->GetSize();
        dialog->checkBox->SetFocus();
        tvx::test::Pump(60);
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE, wxMOD_SHIFT);
        tvx::test::PumpUntil([&] { return dialog->GetPosition() == wxPoint(100, 100); });
        moved = dialog->GetPosition();
        sizeAfter = dialog->GetSize();
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_TRUE(dialog->closings.empty());
        // Other keys reach the controls unchanged.
        // Without a window manager the keyboard follows the pointer: bring it back over the
        // moved dialog.
        PointIntoDialog(sim);
        sim.Char(WXK_SPACE);
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return dialog->checkBox->GetValue(); }));
        dialog->EndModal(42);
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(moved, wxPoint(100, 100));
    EXPECT_EQ(sizeAfter, sizeBefore);
}

TEST_F(ShellDialogTest, TabClicksSwitchPagesAndHelp) {
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        wxUIActionSimulator sim;
        EXPECT_TRUE(dialog->encodingPage->IsShown());
        EXPECT_TRUE(dialog->helpPanel->IsShown());
        dialog->pageChanges.clear();

        // Tab 3 shows the about page and hides both the help panel and its separator. The other
        // pages show them.
        ClickTab(3, sim);
        ASSERT_TRUE(tvx::test::PumpUntil([&] { return TabEvents() == 1; }));
        tvx::test::Pump(60);
        EXPECT_EQ(TabEvents(), 1);
        // Dereferencing is valid here only because the ASSERT above guarantees that one tab event
        // exists.
        const auto& tab = *std::find_if(dialog->radioEvents.begin(), dialog->radioEvents.end(),
                                        [](const auto& e) { return e.id == 0; });
        EXPECT_EQ(tab.integer, 3);
        EXPECT_EQ(dialog->currentPage, 3);
        EXPECT_TRUE(dialog->aboutPage->IsShown());
        EXPECT_FALSE(dialog->encodingPage->IsShown());
        EXPECT_FALSE(dialog->helpPanel->IsShown());
        EXPECT_FALSE(dialog->helpSeparator->IsShown());
        ASSERT_FALSE(dialog->pageChanges.empty());
        EXPECT_TRUE(dialog->pageChanges.back());
        tvx::test::SaveScreenshot(*dialog, "shell-about");

        // The selected tab again: nothing.
        ClickTab(3, sim);
        EXPECT_EQ(TabEvents(), 1);

        ClickTab(1, sim);
        ASSERT_TRUE(tvx::test::PumpUntil([&] { return TabEvents() == 2; }));
        EXPECT_EQ(dialog->currentPage, 1);
        EXPECT_TRUE(dialog->settingsPage->IsShown());
        EXPECT_FALSE(dialog->aboutPage->IsShown());
        EXPECT_TRUE(dialog->helpPanel->IsShown());
        EXPECT_TRUE(dialog->helpSeparator->IsShown());
        tvx::test::SaveScreenshot(*dialog, "shell-settings");

        ClickTab(0, sim);
        ASSERT_TRUE(tvx::test::PumpUntil([&] { return TabEvents() == 3; }));
        EXPECT_EQ(dialog->currentPage, 0);
        tvx::test::SaveScreenshot(*dialog, "shell-encoding");

        // A page's radio button never changes the page.
        EXPECT_TRUE(tvx::test::MovePointerOnto(*dialog->otherRadio));
        sim.MouseClick();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return dialog->otherRadio->GetValue(); }));
        EXPECT_TRUE(tvx::test::MovePointerOnto(*dialog->radio));
        sim.MouseClick();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return dialog->radio->GetValue(); }));
        tvx::test::Pump(60);
        // Both reached the dialog with their own ids, and neither switched the page.
        const auto radioClicks =
            std::count_if(dialog->radioEvents.begin(), dialog->radioEvents.end(),
                          [](const auto& e) { return e.id == 1002 || e.id == 1003; });
        EXPECT_EQ(radioClicks, 2);
        EXPECT_EQ(dialog->currentPage, 0);
        EXPECT_TRUE(dialog->encodingPage->IsShown());
        EXPECT_EQ(TabEvents(), 3);
        dialog->EndModal(1);
    });
}

// A press on another tab selects it at once, drawn pressed until the button comes up; a press
// released outside the strip ends the pressed look when the pointer leaves.
TEST_F(ShellDialogTest, TabPressSelectsAtOnceAndLeaveClearsIt) {
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        qmTabs* strip = dialog->tabStrip;
        const tvx::TabBox& box = strip->LastLayout().boxes[1];
        const wxPoint at =
            strip->ClientToScreen(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        // The pointer is moved onto tab 1's centre before the press, so the strip reports that tab
        // as hovered.
        ASSERT_TRUE(tvx::test::MovePointerOnto(*strip, at));
        EXPECT_EQ(strip->GetHovered(), 1);
        wxUIActionSimulator sim;
        sim.MouseDown();
        // The selection must change on the press itself, before the release, while the tab is
        // still drawn pressed.
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return strip->GetSelection() == 1; }));
        EXPECT_TRUE(strip->IsPressed());
        sim.MouseUp();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return !strip->IsPressed(); }));
        EXPECT_EQ(strip->GetHovered(), 1); // the release's own pass finds the pointer there

        const tvx::TabBox& about = strip->LastLayout().boxes[3];
        ASSERT_TRUE(tvx::test::MovePointerOnto(
            *strip, strip->ClientToScreen(wxPoint(about.x + 5, about.y + 5))));
        sim.MouseDown();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return strip->GetSelection() == 3; }));
        // Moving onto the help panel, outside the strip, before the release means the release
        // happens away from any tab.
        sim.MouseMove(CentreOf(dialog->helpPanel));
        tvx::test::Pump(60);
        sim.MouseUp();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return !strip->IsPressed(); }));
        EXPECT_EQ(strip->GetHovered(), -1);
        // Two tab events are expected in total, one for tab 1 and one for tab 3, the tab whose
        // press was released outside the strip.
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return TabEvents() == 2; }));
        EXPECT_EQ(dialog->currentPage, 3);
        dialog->EndModal(1);
    });
}

// What the strip paints: tab fills by state and the base line open under the selected tab.
TEST_F(ShellDialogTest, TabStripPaintsStatesAndOpenBaseLine) {
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        qmTabs* strip = dialog->tabStrip;
        // Forcing a repaint and then pumping makes sure the pixels copied below match the current
        // state.
        strip->Refresh();
        strip->Update();
        tvx::test::Pump(150);
        const wxSize size = strip->GetClientSize();
        wxBitmap bitmap(size);
        {
            wxMemoryDC memory(bitmap);
            wxWindowDC source(strip);
            memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
        }
        const wxImage image = bitmap.ConvertToImage();
        auto pixel = [&](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        const tvx::TabStripLayout& layout = strip->LastLayout();
        const tvx::TabBox& selected = layout.boxes[0];
        const tvx::TabBox& other = layout.boxes[2];
        // The test puts the base line at 8 + tabHeight - 1. For example, a tabHeight of 30 gives
        // row 37.
        const int baseRow = 8 + layout.tabHeight - 1;
        // Inside the selected tab, left of its title: palette colour 0; another tab: colour 8.
        EXPECT_EQ(pixel(selected.x + 3, selected.y + 3), host->GetThemeColour(0));
        EXPECT_EQ(pixel(other.x + 3, other.y + 3), host->GetThemeColour(8));
        // The selected tab's outline is the accent; the others' is colour 2.
        EXPECT_EQ(pixel(selected.x, selected.y + 10), host->GetThemeColour(4));
        EXPECT_EQ(pixel(other.x, other.y + 10), host->GetThemeColour(2));
        // The base line: accent under the other tabs and to the right, open under the selection.
        EXPECT_EQ(pixel(other.x + other.width / 2, baseRow), host->GetThemeColour(4));
        const tvx::TabBox& last = layout.boxes[3];
        // Sampling 40 pixels right of the last tab checks that the accent line runs on past every
        // tab.
        EXPECT_EQ(pixel(last.x + last.width + 40, baseRow), host->GetThemeColour(4));
        EXPECT_EQ(pixel(selected.x + selected.width / 2, baseRow), host->GetThemeColour(0));
        dialog->EndModal(1);
    });
}

// The sizes are derived from the pages' best heights. For example, a tallest page of 400 gives a
// tallestPageHeight of 448, and a row minimum of 960 by 472, since 1024 - 32 - 32 = 960 and 400 +
// 48 + 24 = 472.
TEST_F(ShellDialogTest, PageRowFitsTallestPageAndMinimumWidth) {
    int tallest = 0;
    for (wxWindow* page : std::initializer_list<wxWindow*>{dialog->encodingPage,
                                                           dialog->settingsPage, dialog->aboutPage})
        tallest = std::max(tallest, page->GetBestSize().y);
    EXPECT_EQ(dialog->tallestPageHeight, tallest + 48);
    const wxSize row = dialog->pageRowSizer->GetMinSize();
    // The designed 1024 pixels hold the row's borders (16 each side) and the dialog's frame
    // (32): the whole dialog is 1024 wide, with nothing cut at its right edge.
    EXPECT_EQ(row, wxSize(1024 - 2 * 16 - 32, tallest + 48 + 24));
    EXPECT_EQ(dialog->GetMinSize().x, 1024);
    EXPECT_LE(dialog->mainColumnSizer->GetMinSize().x + 32, dialog->GetMinSize().x);
}

TEST_F(ShellDialogTest, ScaleAndBarFromFonts) {
    // A plain static text carries the default font, and its pixel height is what the host's
    // uiScale must have been derived from.
    wxStaticText probe(dialog.get(), wxID_ANY, "Salut");
    EXPECT_DOUBLE_EQ(host->uiScale,
                     tvx::UiScaleForFontPixelHeight(probe.GetFont().GetPixelSize().y));
    EXPECT_EQ(dialog->barHeight,
              tvx::BarHeightForFontPixelHeight(dialog->shellFont.GetPixelSize().y));
    // The OK button's minimum height equals the bar height, and the host reports a themed palette
    // in which colour 14 matches colour 8.
    EXPECT_EQ(dialog->okButton->GetMinSize().y, dialog->barHeight);
    EXPECT_EQ(dialog->shellFont.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(host->themed);
    EXPECT_EQ(host->GetThemeColour(14), host->GetThemeColour(8));
}

// The colours a themed button must show, background then text, when idle, when hovered and while
// pressed. ok selects the OK button rather than Cancel.
struct ButtonLookCase {
    const char* name;
    bool ok;
    wxColour normalBack, normalText, hoverBack, hoverText, pressBack, pressText;
};

void PrintTo(const ButtonLookCase& c, std::ostream* os) {
    *os << c.name;
}

class ThemedButtonTest : public ShellDialogTest,
                         public testing::WithParamInterface<ButtonLookCase> {};

// The test presses the button, drags off it onto the tab strip, and releases there. The button
// must go back to its idle colours, and no closing may be recorded.
TEST_P(ThemedButtonTest, ColoursFollowThePointer) {
    const ButtonLookCase& c = GetParam();
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        wxButton* button = c.ok ? dialog->okButton : dialog->cancelButton;
        EXPECT_EQ(button->GetBackgroundColour(), c.normalBack);
        EXPECT_EQ(button->GetForegroundColour(), c.normalText);
        wxUIActionSimulator sim;
        EXPECT_TRUE(tvx::test::MovePointerOnto(*button));
        EXPECT_TRUE(
            tvx::test::PumpUntil([&] { return button->GetBackgroundColour() == c.hoverBack; }));
        EXPECT_EQ(button->GetForegroundColour(), c.hoverText);
        sim.MouseDown();
        EXPECT_TRUE(
            tvx::test::PumpUntil([&] { return button->GetBackgroundColour() == c.pressBack; }));
        EXPECT_EQ(button->GetForegroundColour(), c.pressText);
        // Released away from the button: no click, and the button returns to normal.
        sim.MouseMove(CentreOf(dialog->tabStrip));
        tvx::test::Pump(60);
        sim.MouseUp();
        EXPECT_TRUE(
            tvx::test::PumpUntil([&] { return button->GetBackgroundColour() == c.normalBack; }));
        EXPECT_EQ(button->GetForegroundColour(), c.normalText);
        EXPECT_TRUE(dialog->closings.empty());
        dialog->EndModal(1);
    });
}

// The OK case's hover background is the colour OkByRealClickAfterHover waits for, and the Cancel
// case's is the one CancelByRealClick waits for.
INSTANTIATE_TEST_SUITE_P(Buttons, ThemedButtonTest,
                         testing::Values(ButtonLookCase{"ok",
                                                        true,
                                                        {24, 131, 215},
                                                        {255, 255, 255},
                                                        {0, 85, 152},
                                                        {255, 255, 255},
                                                        {11, 11, 11},
                                                        {24, 131, 215}},
                                         ButtonLookCase{"cancel",
                                                        false,
                                                        {26, 26, 26},
                                                        {149, 149, 149},
                                                        {11, 11, 11},
                                                        {24, 131, 215},
                                                        {24, 131, 215},
                                                        {26, 26, 26}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellDialogTest, HoverBoundSliderFollowsARealDrag) {
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        wxSlider* slider = dialog->realSlider->slider;
        const int before = slider->GetValue();
        const wxRect track = slider->GetScreenRect();
        // The thumb of position 329 of 2000 sits about a sixth along the track.
        const int thumbX = track.x + 12 + (track.width - 24) * before / 2000;
        const int y = track.y + track.height / 2;
        wxUIActionSimulator sim;
        EXPECT_TRUE(tvx::test::MovePointerOnto(*slider, wxPoint(thumbX, y)));
        const int hoversBefore = dialog->hoverEvents;
        sim.MouseDown();
        tvx::test::Pump(40);
        // Ten moves of 20 pixels drag the thumb 200 pixels right, with a pump after each move so
        // the slider follows. The value must then rise by more than 100, and realValue must exceed
        // 4.0.
        for (int step = 1; step <= 10; ++step) {
            sim.MouseMove(thumbX + step * 20, y);
            tvx::test::Pump(15);
        }
        sim.MouseUp();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return slider->GetValue() > before + 100; }))
            << slider->GetValue();
        EXPECT_GT(dialog->hoverEvents, hoversBefore);
        EXPECT_GT(dialog->realSlider->realValue, 4.0);
        dialog->EndModal(1);
    });
}

TEST_F(ShellDialogTest, SpinArrowClickPostsOneNotificationInTheDialog) {
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        dialog->notifications.clear();
        wxSpinCtrl* spin = dialog->integerSlider->spin;
        const wxRect box = spin->GetScreenRect();
        wxUIActionSimulator sim;
        EXPECT_TRUE(
            tvx::test::MovePointerOnto(*spin, wxPoint(box.GetRight() - 8, box.y + box.height / 2)));
        sim.MouseClick();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return !dialog->notifications.empty(); }));
        tvx::test::Pump(100);
        ASSERT_EQ(dialog->notifications.size(), 1u);
        EXPECT_EQ(dialog->notifications[0].id, 0);
        EXPECT_EQ(dialog->notifications[0].integer, 41);

        dialog->notifications.clear();
        // Setting the value from code must post no notification, yet it still updates the spin
        // text to 0.700 and the label to =0.700 Mbps.
        dialog->realSlider->SetRealValue(0.7);
        tvx::test::Pump(60);
        EXPECT_TRUE(dialog->notifications.empty());
        EXPECT_EQ(dialog->realSlider->spinDouble->GetTextValue(), "0.700");
        EXPECT_EQ(dialog->realSlider->label->GetLabel(), "=0.700 Mbps");
        dialog->EndModal(1);
    });
}

TEST_F(ShellDialogTest, BottomRowLinksOpenThroughTheOpener) {
    tvx::test::RunModal(*dialog, [&] {
        Settle();
        wxWindow* feedback = nullptr;
        // The link is found among the main panel's children by its label. If more than one child
        // matched, the last match would be kept.
        for (wxWindow* child : dialog->mainPanel->GetChildren()) {
            if (child->GetLabel() == "Send us your feedback!")
                feedback = child;
        }
        ASSERT_NE(feedback, nullptr);
        EXPECT_EQ(feedback->GetForegroundColour(), wxColour(255, 255, 255));
        wxUIActionSimulator sim;
        EXPECT_TRUE(tvx::test::MovePointerOnto(*feedback));
        sim.MouseClick();
        EXPECT_TRUE(tvx::test::PumpUntil([&] { return !openings.opened.empty(); }));
        dialog->EndModal(1);
    });
    ASSERT_EQ(openings.opened.size(), 1u);
    // The click must reach the opener once, with the host's contact URL.
    EXPECT_EQ(openings.opened[0], host->contactUrl);
}

TEST_F(ShellDialogTest, StartsOnTheInitialPage) {
    // A second dialog, built with an initial page of 1, must start on the settings page with the
    // strip already showing that tab. No modal run is needed for this check.
    auto settingsFirst = std::make_unique<TestShellDialog>(host.get(), 1);
    EXPECT_EQ(settingsFirst->currentPage, 1);
    EXPECT_EQ(settingsFirst->tabStrip->GetSelection(), 1);
    EXPECT_TRUE(settingsFirst->settingsPage->IsShown());
    EXPECT_FALSE(settingsFirst->encodingPage->IsShown());
}

} // namespace
