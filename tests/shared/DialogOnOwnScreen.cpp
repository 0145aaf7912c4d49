/*
 * These checks start a program on a series of private X displays and confirm that its dialog opens
 * centred, lies wholly on the screen, and shows an OK button that can be clicked. They also check
 * that its open codec list can be read. ConfirmOnOwnScreen starts a display, runs the program on
 * it with a chosen GTK font, waits for the window to settle, checks where it lies, saves a
 * screenshot and clicks OK. It hands the display and the DISPLAY variable back to the caller, so
 * both last while the caller waits for the program to end. ConfirmCentredOnEveryScreen repeats
 * this for each placement case and first writes that case's stored window size into the
 * configuration.
 */
#include "tests/shared/DialogOnOwnScreen.h"

#include "tests/shared/Legibility.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace tvx::test {

namespace {

// A window first opens centred in the work area: its frame's centre this close to the area's.
constexpr int kCentringTolerance = 4;

// Only x and y carry the centre, and width and height are 0. The halves are integer, so a box 1281
// wide at x 0 has its centre at 640.
WindowBox Centre(const WindowBox& box) {
    return WindowBox{box.x + box.width / 2, box.y + box.height / 2, 0, 0};
}

// A framed 800x600 box at 240,60 in a 1280x720 area at 0,0 has its centre at 640,360 and matches.
// Moved 5 pixels on either axis, it fails.
bool IsCentred(const WindowBox& framed, const WindowBox& area) {
    const WindowBox a = Centre(framed);
    const WindowBox b = Centre(area);
    return std::abs(a.x - b.x) <= kCentringTolerance && std::abs(a.y - b.y) <= kCentringTolerance;
}

std::string Show(const WindowBox& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) +
           "x" + std::to_string(box.height);
}

// The framed window once it is centred and holds still, or, when it never gets there within the
// bound, where the window manager left it.
std::optional<WindowBox> WaitUntilCentred(unsigned long window) {
    const auto area = WorkArea();
    if (!area)
        return std::nullopt;
    // Placed, framed and moved in steps: centred and still for a few looks, or whatever the
    // window manager left once the bound passes.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // still counts consecutive centred looks. Any look that is off centre or has no frame resets
    // it, so a window passing through the centre while it moves does not count.
    int still = 0;
    std::optional<WindowBox> last;
    while (std::chrono::steady_clock::now() < deadline && still < 3) {
        std::this_thread::sleep_for(50ms);
        const auto now = FramedBox(window);
        still = now && IsCentred(*now, *area) ? still + 1 : 0;
        last = now;
    }
    // Past the deadline, this returns what SettledFramedBox reports rather than the last look,
    // which may have been taken mid-move.
    return still >= 3 ? last : SettledFramedBox(window);
}

// Fails the test unless the framed window is centred in the display's work area.
void ExpectCentred(const std::optional<WindowBox>& framed, const std::string& context) {
    const auto area = WorkArea();
    // The ASSERT only returns from this helper; the calling test goes on.
    ASSERT_TRUE(framed.has_value() && area.has_value()) << context;
    EXPECT_TRUE(IsCentred(*framed, *area)) << context << ": the framed window " << Show(*framed)
                                           << " is not centred in the work area " << Show(*area);
}

} // namespace

OwnScreenRun ConfirmOnOwnScreen(const ScreenSetup& setup, const std::vector<std::string>& argv,
                                const std::string& title, const std::filesystem::path& configHome,
                                const std::filesystem::path& runFolder, const std::string& suite,
                                const std::string& shotName,
                                std::unique_ptr<DisplayVariable>& variable) {
    OwnScreenRun result;
    // The display is kept in the result so it outlives this call. The DisplayVariable is built
    // from its name and handed back through variable, so it lasts as long as the caller keeps it.
    result.display = std::make_unique<OwnDisplay>(setup);
    if (!result.display->Ready()) {
        ADD_FAILURE() << result.display->Failure();
        return result;
    }
    variable = std::make_unique<DisplayVariable>(result.display->Name());
    WriteGtkFont(configHome, setup.fontPoints);
    ParkPointer(2, 2);

    auto environment = GuiEnvironment(configHome);
    environment["DISPLAY"] = result.display->Name();
    result.run = std::make_unique<ProgramRun>(argv, environment, runFolder);
    if (!result.run->Started()) {
        // Resetting run lets the caller's ASSERT_NE on run stop every remaining case.
        ADD_FAILURE() << "could not start " << argv.front();
        result.run.reset();
        return result;
    }
    const unsigned long window = FindWindow(title, result.run->Pid());
    // Here run is kept, so the caller still waits for the program and reports its output.
    if (window == 0) {
        ADD_FAILURE() << "no window \"" << title << "\"; standard error:\n" << result.run->Errors();
        return result;
    }
    const auto framed = WaitUntilCentred(window);
    result.framed = framed;
    ExpectCentred(framed, Describe(setup) + ", first opening");
    if (framed) {
        // The whole frame must lie within the setup's width and height, not only the work area.
        EXPECT_TRUE(framed->x >= 0 && framed->y >= 0 && framed->x + framed->width <= setup.width &&
                    framed->y + framed->height <= setup.height)
            << Describe(setup) << ": the framed window " << framed->x << "," << framed->y << " "
            << framed->width << "x" << framed->height << " leaves the screen";
    }
    const auto shot = TakeScreenshot(window);
    EXPECT_TRUE(shot.has_value());
    if (shot) {
        SaveScreenshotArtefact(*shot, suite, shotName);
        // The OK button is looked for by its fill, with four fifths of the shot's height given
        // (576 on a 720-row shot). It must be at least 20x10 and end short of the right and bottom
        // edges.
        const auto ok = FindFilledPatch(*shot, kPrimaryButtonFill, shot->height * 4 / 5);
        EXPECT_TRUE(ok && ok->width >= 20 && ok->height >= 10 && ok->y > 0 &&
                    ok->y + ok->height < shot->height && ok->x + ok->width < shot->width)
            << Describe(setup) << ": OK is not wholly on the screen";
    }
    // The caller then expects the program to exit with 0 within 120 s.
    EXPECT_TRUE(ClickOk(window)) << Describe(setup) << ": OK cannot be clicked";
    return result;
}

// There are seven cases: three screen sizes with a window manager, two without, and 1200x800
// stored on 1920x1080 both with and without one. A storedWidth of 0 means no size is stored.
std::vector<PlacementCase> PlacementCases() {
    return {
        {ScreenSetup{1280, 720, true, 0}},
        {ScreenSetup{1280, 720, false, 0}},
        {ScreenSetup{1920, 1080, true, 0}},
        {ScreenSetup{1920, 1080, false, 0}},
        {ScreenSetup{1366, 768, true, 0}},
        {ScreenSetup{1920, 1080, true, 0}, 1200, 800},
        {ScreenSetup{1920, 1080, false, 0}, 1200, 800},
    };
}

std::string Describe(const PlacementCase& placement) {
    std::string text = Describe(placement.screen);
    if (placement.storedWidth > 0)
        text += ", stored " + std::to_string(placement.storedWidth) + "x" +
                std::to_string(placement.storedHeight);
    return text;
}

// For example, 1920x1080 with a window manager and a stored size gives "1920x1080-openbox-stored",
// so each of the seven cases gets its own screenshot name.
std::string ShortName(const PlacementCase& placement) {
    std::string name = std::to_string(placement.screen.width) + "x" +
                       std::to_string(placement.screen.height) +
                       (placement.screen.windowManager ? "-openbox" : "");
    if (placement.storedWidth > 0)
        name += "-stored";
    return name;
}

void ConfirmCentredOnEveryScreen(const std::vector<std::string>& argv, const std::string& title,
                                 const std::filesystem::path& configHome,
                                 const std::function<std::filesystem::path()>& nextRunFolder,
                                 const std::string& suite, const std::string& shotPrefix) {
    for (const PlacementCase& placement : PlacementCases()) {
        SCOPED_TRACE(Describe(placement));
        // The configuration is rewritten before every case, so each run starts from that case's
        // stored size rather than the previous case's.
        WriteFile(ConfigFileIn(configHome),
                  ConfigWithWindowSize(placement.storedWidth, placement.storedHeight));
        // display is declared before screen, so at the end of each case it is destroyed after
        // screen.
        std::unique_ptr<DisplayVariable> display;
        OwnScreenRun screen =
            ConfirmOnOwnScreen(placement.screen, argv, title, configHome, nextRunFolder(), suite,
                               shotPrefix + "-" + ShortName(placement), display);
        // A failed start ends the whole loop, not just this case.
        ASSERT_NE(screen.run, nullptr);
        if (placement.storedWidth > 0 && screen.framed) {
            EXPECT_EQ(screen.framed->width, placement.storedWidth);
            EXPECT_EQ(screen.framed->height, placement.storedHeight);
        }
        EXPECT_EQ(screen.run->Wait(120s), 0) << screen.run->Output() << screen.run->Errors();
    }
}

// The codec list is found in a still picture and clicked. The check then waits up to 200 looks of
// 50 ms (about 10 s) for a popup, reads its lines, presses Escape and waits the same for the popup
// to close.
void ExpectCodecListReadable(unsigned long window, Rgb listFill, const std::string& suite,
                             const std::string& shotName) {
    // Below the tab strip: the first wide patch of the lists' fill is the codec list.
    const std::optional<WindowBox> choice = WaitForInStillPicture(
        window,
        [listFill](const Screenshot& shot) -> std::optional<WindowBox> {
            for (const Patch& patch : FindPatches(
                     shot, [listFill](Rgb c) { return c == listFill; }, shot.height / 12,
                     shot.height / 2)) {
                if (patch.box.width >= 200 && patch.box.height >= 16)
                    return patch.box;
            }
            return std::nullopt;
        },
        30s);
    ASSERT_TRUE(choice) << "no codec list of fill " << Describe(listFill) << " on the page";
    // No popup may be open before the click, so the first popup seen after it is taken to be the
    // list.
    ASSERT_TRUE(PopupWindows().empty());
    ASSERT_TRUE(
        ClickInWindow(window, choice->x + choice->width / 2, choice->y + choice->height / 2));
    std::optional<WindowBox> list;
    for (int look = 0; look < 200 && !list; ++look) {
        const std::vector<WindowBox> popups = PopupWindows();
        if (!popups.empty())
            list = popups.front();
        else
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(list) << "the codec list did not open";
    const auto shot = StillScreenArea(
        *list, [] { std::this_thread::sleep_for(50ms); }, 200);
    ASSERT_TRUE(shot);
    SaveScreenshotArtefact(*shot, suite, shotName);
    ExpectLinesReadable(*shot, 4,
                        "the open codec list " + std::to_string(list->width) + "x" +
                            std::to_string(list->height));
    EXPECT_TRUE(PressKey("Escape"));
    bool closed = false;
    for (int look = 0; look < 200 && !closed; ++look) {
        closed = PopupWindows().empty();
        if (!closed)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(closed) << "Esc did not close the codec list";
}

} // namespace tvx::test
