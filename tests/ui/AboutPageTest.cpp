/*
 * Drives the about page, ovsHostDialog, inside a plain frame on a real display and checks its
 * version line, the text it builds from the host's fields, its colours, its logo handling and how
 * its links open. The fixture takes the input lock, clears the recorded message boxes and makes
 * the frame. Build then adds the page and pumps events until it is on screen, so each test changes
 * the host first and calls Build before reading the page. Opened addresses are read back from the
 * RecordedOpenings member, and TearDown destroys the frame.
 */
#include "platform/DesktopOpen.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/RecordedOpenings.h"
#include "tests/shared/TestHost.h"
#include "ui/about/ovsHostDialog.h"
#include "ui/shell/MakerLinks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

namespace {

class AboutPageTest : public testing::Test {
protected:
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        // Taken before any window is mapped, so no other test process's window can appear under
        // the pointer. It is released only when the fixture is destroyed, after TearDown.
        screenLock = std::make_unique<tvx::test::XInputLock>();
        // The boxes of earlier tests in this process are no boxes of this page.
        tvx::test::RecordedBoxes().clear();
        // A fixed place and size keep the layout, and the screen points computed from it, the same
        // on every run.
        frame = new wxFrame(nullptr, wxID_ANY, "about", wxPoint(0, 0), wxSize(700, 600));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    // Destroy on a top-level window only schedules deletion. The pump lets the toolkit delete the
    // frame and the page before the next test builds its own.
    void TearDown() override {
        if (frame != nullptr)
            frame->Destroy();
        tvx::test::Pump(20);
    }

    ovsHostDialog* Build() {
        // The page reads the host's fields while it is built, so later changes to host do not
        // reach it.
        auto* page = new ovsHostDialog(host.get(), frame, 0, wxID_ANY);
        frame->GetSizer()->Add(page, 1, wxEXPAND);
        frame->Layout();
        frame->Show();
        // Waits until the page is mapped, then pumps a fixed extra round so that layout and paint
        // events run before the test reads fonts, positions or text.
        tvx::test::PumpUntil([&] { return page->IsShownOnScreen(); });
        tvx::test::Pump(100);
        return page;
    }

    std::unique_ptr<tvx::test::XInputLock> screenLock;
    std::unique_ptr<tvxHost> host = tvx::test::MakeAdapterHost();
    wxFrame* frame = nullptr;
    tvx::test::RecordedOpenings openings;
};

TEST_F(AboutPageTest, VersionLineAndTextContent) {
    ovsHostDialog* page = Build();
    EXPECT_EQ(page->versionLine->GetLabel(), "Version 1.12.2 (Build 544)");
    const wxString text = page->text->GetValue();
    const wxString product = host->productUrl;
    EXPECT_TRUE(text.StartsWith("More Infos on : " + product)) << text;
    EXPECT_TRUE(text.Contains("\n\nUsing :\nwxWidgets : www.wxwidgets.org")) << text;
    EXPECT_TRUE(text.Contains("\n\nWWW | Facebook | Twitter\n")) << text;
    EXPECT_FALSE(page->text->IsEditable());
    EXPECT_EQ(page->text->GetName(), "text");
    // Theme colour 0 must be the page's background and theme colour 1 its text.
    EXPECT_EQ(page->GetBackgroundColour(), host->GetThemeColour(0));
    EXPECT_EQ(page->GetForegroundColour(), host->GetThemeColour(1));
    // The version line takes 1.4 times the control font's pixel size.
    wxStaticText plain(page, wxID_ANY, "Version");
    wxFont expected = plain.GetFont();
    const wxSize pixels = expected.GetPixelSize();
    expected.SetPixelSize(wxSize(static_cast<int>(std::lround(pixels.x * 1.4)),
                                 static_cast<int>(std::lround(pixels.y * 1.4))));
    EXPECT_EQ(page->versionLine->GetFont().GetPixelSize(), expected.GetPixelSize());
    // Without this check, a font with a pixel size of zero would pass, since 0 times 1.4 is still
    // 0.
    EXPECT_GT(page->versionLine->GetFont().GetPixelSize().y, pixels.y);
    tvx::test::SaveScreenshot(*frame, "about-page");
}

TEST_F(AboutPageTest, LogoComesFirstWhenItDecodes) {
    ovsHostDialog* page = Build();
    // The host's default logo must decode. The page then puts the logo first in its sizer and the
    // version line second.
    ASSERT_NE(host->logoData, nullptr);
    ASSERT_NE(page->logo, nullptr);
    EXPECT_EQ(page->mainSizer->GetItem(static_cast<size_t>(0))->GetWindow(), page->logo);
    EXPECT_EQ(page->mainSizer->GetItem(static_cast<size_t>(1))->GetWindow(), page->versionLine);
}

// A logo handed to the page as a byte pointer and a length.
struct LogoCase {
    const char* name;
    const unsigned char* data;
    size_t size;
};

void PrintTo(const LogoCase& c, std::ostream* os) {
    *os << c.name;
}

// Bytes that do not form a PNG image. They are used once with length zero and once with their full
// length.
const unsigned char kNotPng[] = {'G', 'I', 'F', '8', '9', 'a', 0, 1, 2, 3};

class AboutWithoutLogoTest : public AboutPageTest, public testing::WithParamInterface<LogoCase> {};

// Each case replaces the host's logo before Build. The page must then leave logo null, put the
// version line first and show no message box.
TEST_P(AboutWithoutLogoTest, VersionLineComesFirst) {
    host->logoData = GetParam().data;
    host->logoSize = GetParam().size;
    ovsHostDialog* page = Build();
    EXPECT_EQ(page->logo, nullptr);
    EXPECT_EQ(page->mainSizer->GetItem(static_cast<size_t>(0))->GetWindow(), page->versionLine);
    EXPECT_TRUE(tvx::test::RecordedBoxes().empty()); // a bad logo is no error for the user
}

INSTANTIATE_TEST_SUITE_P(Logos, AboutWithoutLogoTest,
                         testing::Values(LogoCase{"none", nullptr, 0},
                                         LogoCase{"zero_size", kNotPng, 0},
                                         LogoCase{"not_png", kNotPng, sizeof kNotPng}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no credits, the "Using :" heading is followed directly by the blank line before the links
// line.
TEST_F(AboutPageTest, EmptyCreditsLeaveUsingAlone) {
    host->credits.clear();
    ovsHostDialog* page = Build();
    EXPECT_TRUE(page->text->GetValue().Contains("\n\nUsing :\n\nWWW")) << page->text->GetValue();
}

// Without a theme, the background equals that of a fresh panel, but the text colour is still theme
// colour 1.
TEST_F(AboutPageTest, UnthemedPageKeepsToolkitBackgroundButThemedText) {
    host->themed = false;
    ovsHostDialog* page = Build();
    wxPanel plain(frame, wxID_ANY);
    EXPECT_EQ(page->GetBackgroundColour(), plain.GetBackgroundColour());
    EXPECT_EQ(page->GetForegroundColour(), host->GetThemeColour(1));
}

// The synthetic URL event goes straight to the text control's handler. It must record exactly one
// opening and still reach a handler bound on the page, so the control does not swallow it.
TEST_F(AboutPageTest, UrlEventIsRecordedAndGoesOn) {
    ovsHostDialog* page = Build();
    int seenByParent = 0;
    page->Bind(wxEVT_TEXT_URL, [&](wxTextUrlEvent&) { ++seenByParent; });
    wxMouseEvent click(wxEVT_LEFT_UP);
    // The event covers characters 0 to 3; the address travels in the event's string, set below.
    wxTextUrlEvent event(page->text->GetId(), click, 0, 3);
    event.SetEventObject(page->text);
    event.SetString(tvx::kMakerFacebookUrl);
    page->text->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(openings.opened.size(), 1u);
    EXPECT_EQ(openings.opened[0], tvx::kMakerFacebookUrl);
    EXPECT_EQ(seenByParent, 1);
}

// A real click on the "Twitter" link opens its address.
TEST_F(AboutPageTest, RealClickOnLinkOpensIt) {
    ovsHostDialog* page = Build();
    const wxString text = page->text->GetValue();
    // Two characters into "Twitter" falls inside the word, away from its edges. The caret
    // rectangle gives that character's top-left corner, and half the caret's height moves the
    // point to the middle of the line.
    const long twitter = text.Find("Twitter") + 2;
    wxRect caret;
    ASSERT_TRUE(page->text->GetCaretPositionForIndex(twitter, caret));
    const wxPoint client =
        page->text->GetPhysicalPoint(caret.GetPosition()) + wxPoint(0, caret.height / 2);
    const wxPoint screen = page->text->ClientToScreen(client);
    ASSERT_TRUE(tvx::test::MovePointerOnto(*page->text, screen));
    wxUIActionSimulator sim;
    sim.MouseClick();
    // PumpUntil reports whether the condition came true, so a timeout fails here. The ASSERT below
    // then stops the test before it indexes an empty list.
    EXPECT_TRUE(tvx::test::PumpUntil([&] { return !openings.opened.empty(); }));
    ASSERT_EQ(openings.opened.size(), 1u);
    EXPECT_EQ(openings.opened[0], tvx::kMakerTwitterUrl);
    // Read-only: typing changes nothing.
    sim.Text("abc");
    tvx::test::Pump(100);
    EXPECT_EQ(page->text->GetValue(), text);
}

} // namespace
