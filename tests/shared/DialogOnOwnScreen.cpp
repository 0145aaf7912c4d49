#include "tests/shared/DialogOnOwnScreen.h"

#include "tests/shared/Legibility.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <thread>

namespace tvxtest {

namespace {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window's client area in root coordinates, grown by the frame the window manager put
// around it (_NET_FRAME_EXTENTS: left, right, top, bottom).
std::optional<ScreenRect> FramedRect(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return std::nullopt;
    std::optional<ScreenRect> rect;
    XWindowAttributes attributes;
    int left = 0;
    int top = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top,
                              &child) != 0) {
        long extents[4] = {0, 0, 0, 0};
        const Atom atom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, atom, 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 4) {
            const auto* values = reinterpret_cast<const long*>(data);
            for (int i = 0; i < 4; ++i)
                extents[i] = values[i];
        }
        if (data != nullptr)
            XFree(data);
        rect = ScreenRect{left - static_cast<int>(extents[0]), top - static_cast<int>(extents[2]),
                          attributes.width + static_cast<int>(extents[0] + extents[1]),
                          attributes.height + static_cast<int>(extents[2] + extents[3])};
    }
    XCloseDisplay(display);
    return rect;
}

// The window manager maps, places and frames the window in steps: wait until it holds still.
std::optional<ScreenRect> SettledRect(unsigned long window) {
    std::optional<ScreenRect> last;
    int still = 0;
    for (int round = 0; round < 60 && still < 5; ++round) {
        std::this_thread::sleep_for(50ms);
        const auto now = FramedRect(window);
        const bool same = now && last && now->x == last->x && now->y == last->y &&
                          now->width == last->width && now->height == last->height;
        still = same ? still + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

OwnScreenRun ConfirmOnOwnScreen(const ScreenSetup& setup, const std::vector<std::string>& argv,
                                const std::string& title, const std::filesystem::path& configHome,
                                const std::filesystem::path& runFolder, const std::string& suite,
                                const std::string& shotName,
                                std::unique_ptr<DisplayVariable>& variable) {
    OwnScreenRun result;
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
        ADD_FAILURE() << "could not start " << argv.front();
        result.run.reset();
        return result;
    }
    const unsigned long window = FindWindow(title, result.run->Pid());
    if (window == 0) {
        ADD_FAILURE() << "no window \"" << title << "\"; standard error:\n" << result.run->Errors();
        return result;
    }
    const auto framed = SettledRect(window);
    EXPECT_TRUE(framed.has_value());
    if (framed) {
        EXPECT_TRUE(framed->x >= 0 && framed->y >= 0 && framed->x + framed->width <= setup.width &&
                    framed->y + framed->height <= setup.height)
            << Describe(setup) << ": the framed window " << framed->x << "," << framed->y << " "
            << framed->width << "x" << framed->height << " leaves the screen";
    }
    const auto shot = TakeScreenshot(window);
    EXPECT_TRUE(shot.has_value());
    if (shot) {
        SaveScreenshotArtefact(*shot, suite, shotName);
        const auto ok = FindFilledPatch(*shot, kPrimaryButtonFill, shot->height * 4 / 5);
        EXPECT_TRUE(ok && ok->width >= 20 && ok->height >= 10 && ok->y > 0 &&
                    ok->y + ok->height < shot->height && ok->x + ok->width < shot->width)
            << Describe(setup) << ": OK is not wholly on the screen";
    }
    EXPECT_TRUE(ClickOk(window)) << Describe(setup) << ": OK cannot be clicked";
    return result;
}

void ExpectCodecListReadable(unsigned long window, Rgb listFill, const std::string& suite,
                             const std::string& shotName) {
    // Below the tab strip: the first wide patch of the lists' fill is the codec list.
    std::optional<WindowBox> choice;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!choice && std::chrono::steady_clock::now() < deadline) {
        if (const auto shot = TakeScreenshot(window)) {
            const auto patches = FindPatches(
                *shot,
                [listFill](Rgb c) {
                    return c.r == listFill.r && c.g == listFill.g && c.b == listFill.b;
                },
                shot->height / 12, shot->height / 2);
            for (const Patch& patch : patches) {
                if (patch.box.width >= 200 && patch.box.height >= 16) {
                    choice = WindowBox{shot->originX + patch.box.x, shot->originY + patch.box.y,
                                       patch.box.width, patch.box.height};
                    break;
                }
            }
        }
        if (!choice)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(choice) << "no codec list of fill " << Describe(listFill) << " on the page";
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
    // Drawn once it holds still.
    std::optional<Screenshot> shot;
    for (int look = 0, still = 0; look < 60 && still < 4; ++look) {
        std::this_thread::sleep_for(50ms);
        auto now = TakeScreenArea(*list);
        still = now && shot && now->rgb == shot->rgb ? still + 1 : 0;
        shot = std::move(now);
    }
    ASSERT_TRUE(shot);
    SaveScreenshotArtefact(*shot, suite, shotName);
    const WindowBox inside{4, 4, shot->width - 8, shot->height - 8};
    const std::vector<TextLine> lines = TextLines(*shot, inside);
    EXPECT_GE(lines.size(), 4u) << "the open codec list " << list->width << "x" << list->height
                                << " shows " << lines.size() << " lines of text on "
                                << Describe(MostCommonColour(*shot, inside));
    for (const TextLine& line : lines) {
        EXPECT_GE(line.contrast, kReadableContrast)
            << "the codec list's entry at row " << line.top << " does not stand out from "
            << Describe(line.background);
    }
    EXPECT_TRUE(PressKey("Escape"));
    bool closed = false;
    for (int look = 0; look < 200 && !closed; ++look) {
        closed = PopupWindows().empty();
        if (!closed)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(closed) << "Esc did not close the codec list";
}

} // namespace tvxtest
