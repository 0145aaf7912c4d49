// Every drop-down list of the Encoding page as each deliverable shows it, opened with a real click
// and read back from the screen (the open list is a window of its own, over the dialog): each of
// its entries a line of text that stands out from its background, and the closed control one
// fill edge to edge, its text readable on it.

#include "ScreenUnderTest.h"
#include "core/model/CodecTables.h"
#include "tests/shared/DialogTestSupport.h"
#include "tests/shared/Legibility.h"
#include "tests/shared/OutsideDriver.h"
#include "ui/dialog/DialogControlIds.h"

#include <algorithm>
#include <wx/uiaction.h>

using namespace tvx::test;
using namespace tvx::test::screens;

namespace {

WindowBox BoxOf(const wxRect& rect) {
    return WindowBox{rect.x, rect.y, rect.width, rect.height};
}

WindowBox Inset(const WindowBox& box, int by) {
    return WindowBox{box.x + by, box.y + by, box.width - 2 * by, box.height - 2 * by};
}

// Scrolls the page so that the window shows whole in its view.
void BringIntoView(wxScrolledWindow& page, wxWindow& window) {
    int stepX = 0;
    int stepY = 0;
    page.GetScrollPixelsPerUnit(&stepX, &stepY);
    const wxPoint logical = page.CalcUnscrolledPosition(window.GetPosition());
    page.Scroll(0, stepY > 0 ? std::max(0, logical.y - 40) / stepY : 0);
    Pump(30);
}

// What the toolkit has finished drawing there, its events handled between the looks.
std::optional<Screenshot> ScreenAreaOnceDrawn(const WindowBox& area) {
    return StillScreenArea(
        area, [] { Pump(25); }, 400);
}

// Opens the choice's list with a real click and answers where it shows, once it is drawn.
std::optional<WindowBox> OpenList(wxChoice& choice) {
    if (!PopupWindows().empty())
        return std::nullopt;
    if (!MovePointerOnto(choice))
        return std::nullopt;
    wxUIActionSimulator().MouseClick();
    std::optional<WindowBox> list;
    PumpUntil(
        [&] {
            const std::vector<WindowBox> popups = PopupWindows();
            if (!popups.empty())
                list = popups.front();
            return list.has_value();
        },
        10000);
    return list;
}

// Esc closes an open list (and only the list: the dialog stays).
bool CloseList() {
    wxUIActionSimulator().Char(WXK_ESCAPE);
    return PumpUntil([] { return PopupWindows().empty(); }, 10000);
}

class DropDownLists : public DialogAtEachPlace {
protected:
    // The closed control: one fill from edge to edge (just inside its outline no other colour
    // shows beside its text and arrow), and its text readable on it.
    void ExpectClosedOfOnePiece(wxChoice& choice, const std::string& what) {
        const WindowBox box = BoxOf(choice.GetScreenRect());
        const auto shot = ScreenAreaOnceDrawn(box);
        ASSERT_TRUE(shot.has_value()) << Context(what);
        const WindowBox whole{0, 0, shot->width, shot->height};
        const Rgb fill = MostCommonColour(*shot, whole);
        // A ring of pixels 3 pixels inside the outline, clear of the rounded corners.
        constexpr int kRing = 3;
        constexpr int kCorner = 8;
        long ringPixels = 0;
        long ofTheFill = 0;
        const auto look = [&](int x, int y) {
            const std::uint8_t* p = &shot->rgb[(static_cast<size_t>(y) * shot->width + x) * 3];
            ++ringPixels;
            if (ContrastRatio(Rgb{p[0], p[1], p[2]}, fill) < 1.15)
                ++ofTheFill;
        };
        for (int x = kCorner; x < shot->width - kCorner; ++x) {
            look(x, kRing);
            look(x, shot->height - 1 - kRing);
        }
        for (int y = kCorner; y < shot->height - kCorner; ++y) {
            look(kRing, y);
            look(shot->width - 1 - kRing, y);
        }
        ASSERT_GT(ringPixels, 0) << Context(what);
        EXPECT_GE(static_cast<double>(ofTheFill) / ringPixels, 0.9)
            << Context(what) << ": the closed list is not one piece: of the pixels just inside its "
            << "outline, " << ofTheFill << " of " << ringPixels << " have its fill "
            << Describe(fill);
        const std::vector<TextLine> lines = TextLines(*shot, Inset(whole, 4));
        const bool readable = std::any_of(lines.begin(), lines.end(), [](const TextLine& line) {
            return line.contrast >= kReadableContrast;
        });
        EXPECT_TRUE(readable) << Context(what) << ": the closed list's text \""
                              << choice.GetStringSelection().utf8_string()
                              << "\" does not stand out from " << Describe(fill);
    }

    // Opens the list, reads every entry on the screen, keeps the picture, closes the list.
    void ExpectListReadable(MyDialog& dialog, int id, const std::string& what) {
        auto& choice = Control<wxChoice>(dialog, id);
        ASSERT_TRUE(choice.IsShownOnScreen() && choice.IsEnabled()) << Context(what);
        BringIntoView(*dialog.encodingPage, choice);
        ExpectClosedOfOnePiece(choice, what + " (closed)");

        const auto list = OpenList(choice);
        ASSERT_TRUE(list.has_value()) << Context(what) << ": the list did not open";
        const auto shot = ScreenAreaOnceDrawn(*list);
        ASSERT_TRUE(shot.has_value()) << Context(what);
        SaveScreenshotArtefact(*shot, "dialog_screens",
                               "list_" + SetupName() + "_" + GetParam().name + "_" +
                                   std::to_string(id));
        // GTK puts the current entry over the control and scrolls a list that would then leave
        // the screen: near the screen's foot only some entries show until the list is scrolled.
        ExpectLinesReadable(*shot, std::min<size_t>(choice.GetCount(), 4),
                            Context(what) + ": the open list " + std::to_string(list->width) + "x" +
                                std::to_string(list->height) + " of " +
                                std::to_string(choice.GetCount()) + " entries");
        ASSERT_TRUE(CloseList()) << Context(what) << ": Esc did not close the list";
        EXPECT_TRUE(dialog.IsShownOnScreen()) << Context(what) << ": Esc closed the dialog";
    }
};

TEST_P(DropDownLists, EveryListOpensReadableAndEveryClosedListIsOnePiece) {
    auto host = MakeHost(GetParam().hostKind);
    auto settings = ConfirmedSettings();
    OpenDialog(*host, *settings, GetParam().firstPage, [&](MyDialog& dialog) {
        SwitchToPage(dialog, 0);
        ChooseCodec(dialog, kCodecH264);
        Pump(50);
        if (const auto shot = ScreenAreaOnceDrawn(BoxOf(dialog.GetScreenRect())))
            SaveScreenshotArtefact(*shot, "dialog_screens",
                                   "lists_closed_" + SetupName() + "_" + GetParam().name);
        const std::pair<int, const char*> h264Lists[] = {
            {tvx::kIdCodecChoice, "codec list"}, {tvx::kIdBitDepthChoice, "bit depth"},
            {tvx::kIdRangeChoice, "range"},      {tvx::kIdChromaChoice, "chroma"},
            {tvx::kIdTuneChoice, "tuning"},      {tvx::kIdProfileChoice, "profile"},
            {tvx::kIdVrChoice, "VR metadata"},
        };
        for (const auto& [id, what] : h264Lists) {
            ExpectListReadable(dialog, id, what);
            if (HasFatalFailure())
                break;
        }
        if (!HasFatalFailure()) {
            ChooseCodec(dialog, kCodecHap);
            Pump(50);
            ExpectListReadable(dialog, tvx::kIdDxtChoice, "Hap algorithm");
        }
        if (!PopupWindows().empty())
            CloseList();
        ParkPointer(wxPoint(2, 2));
        PressCancel(dialog);
    });
}

INSTANTIATE_TEST_SUITE_P(Places, DropDownLists, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
