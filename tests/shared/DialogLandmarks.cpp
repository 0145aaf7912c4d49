#include "tests/shared/DialogLandmarks.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tvx::test {

namespace {

// Drawn clearly apart from the background: a line, a ring, a glyph's body.
bool StandsOut(Rgb c, Rgb background) {
    return std::abs(c.r - background.r) + std::abs(c.g - background.g) +
               std::abs(c.b - background.b) >
           120;
}

// A vertical line of the accent colour through row y at column x (not a horizontal one, such
// as the separators between the Encoding page's row groups).
bool VerticalAccent(const Screenshot& shot, int x, int y, Rgb accent) {
    for (int dy : {-6, 0, 6}) {
        if (y + dy < 0 || y + dy >= shot.height || PixelOf(shot, x, y + dy) != accent)
            return false;
    }
    return true;
}

// How much of a side of the box stands out: the share of its pixels, 0 to 1.
double SideCover(const Screenshot& shot, Rgb background, int x0, int y0, int dx, int dy,
                 int length) {
    int standing = 0;
    for (int i = 0; i < length; ++i) {
        if (StandsOut(PixelOf(shot, x0 + dx * i, y0 + dy * i), background))
            ++standing;
    }
    return length > 0 ? static_cast<double>(standing) / length : 0.0;
}

} // namespace

std::optional<Rgb> PixelAt(const Screenshot& shot, int windowX, int windowY) {
    const int x = windowX - shot.originX;
    const int y = windowY - shot.originY;
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return std::nullopt;
    return PixelOf(shot, x, y);
}

std::optional<DialogLandmarks> FindDialogLandmarks(const Screenshot& shot) {
    // The tab strip leaves a gap of the background at the window's left edge, from the top down
    // to its accent line; the bottom bar does the same up to the line above it.
    if (shot.width < 100 || shot.height < 100 || shot.originX != 0 || shot.originY != 0)
        return std::nullopt;
    DialogLandmarks marks;
    marks.width = shot.width;
    marks.background = PixelOf(shot, 1, 1);
    constexpr int kEdge = 1;
    int baseline = -1;
    for (int y = 1; y < std::min(shot.height, 300); ++y) {
        if (PixelOf(shot, kEdge, y) != marks.background) {
            baseline = y;
            break;
        }
    }
    if (baseline < 10)
        return std::nullopt;
    const Rgb accent = PixelOf(shot, kEdge, baseline);
    int separator = -1;
    for (int y = shot.height - 2; y > baseline + 20; --y) {
        if (PixelOf(shot, kEdge, y) == accent) {
            separator = y;
            break;
        }
    }
    if (separator < 0)
        return std::nullopt;
    marks.tabBaseline = baseline;
    marks.bottomSeparator = separator;

    const Rgb background = marks.background;
    std::vector<WindowBox> patches;
    for (const Patch& patch : FindPatches(
             shot, [background](Rgb c) { return c != background; }, 0, baseline)) {
        if (patch.box.width >= 20 && patch.box.height >= 10)
            patches.push_back(patch.box);
    }
    // The selected tab is an outline around its title, whose letters may join into patches of
    // their own inside it.
    for (const WindowBox& box : patches) {
        const bool inside = std::any_of(patches.begin(), patches.end(), [&](const WindowBox& o) {
            return &o != &box && o.x <= box.x && o.y <= box.y &&
                   o.x + o.width >= box.x + box.width && o.y + o.height >= box.y + box.height;
        });
        if (!inside)
            marks.tabs.push_back(box);
    }
    if (marks.tabs.size() != 4)
        return std::nullopt;
    std::sort(marks.tabs.begin(), marks.tabs.end(),
              [](const WindowBox& a, const WindowBox& b) { return a.x < b.x; });
    for (size_t i = 0; i < marks.tabs.size(); ++i) {
        const WindowBox& tab = marks.tabs[i];
        // Just inside the outline, left of the title: the tab's fill.
        if (PixelOf(shot, tab.x + 2, tab.y + tab.height / 2) == background)
            marks.selectedTab = static_cast<int>(i);
    }

    marks.pageRight = shot.width;
    const int middle = (baseline + separator) / 2;
    for (int x = 2; x < shot.width - 2; ++x) {
        if (VerticalAccent(shot, x, middle, accent)) {
            marks.pageRight = x;
            break;
        }
    }
    return marks;
}

std::optional<DialogLandmarks> WaitForDialogLandmarks(unsigned long window, int selected,
                                                      std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    do {
        if (const auto shot = TakeScreenshot(window)) {
            const auto marks = FindDialogLandmarks(*shot);
            if (marks && (selected < 0 || marks->selectedTab == selected))
                return marks;
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::vector<WindowBox> FindUncheckedBoxes(const Screenshot& shot, const DialogLandmarks& marks) {
    const Rgb background = marks.background;
    std::vector<WindowBox> boxes;
    for (const Patch& patch : FindPatches(
             shot, [background](Rgb c) { return StandsOut(c, background); }, marks.tabBaseline + 2,
             marks.bottomSeparator - 1)) {
        const WindowBox& b = patch.box;
        if (b.x + b.width >= marks.pageRight || b.width < 10 || b.width > 48 ||
            std::abs(b.width - b.height) > 2)
            continue;
        // A ring with four straight sides (a glyph such as "O" is round, a radio button too)...
        const bool square =
            SideCover(shot, background, b.x, b.y, 1, 0, b.width) >= 0.7 &&
            SideCover(shot, background, b.x, b.y + b.height - 1, 1, 0, b.width) >= 0.7 &&
            SideCover(shot, background, b.x, b.y, 0, 1, b.height) >= 0.7 &&
            SideCover(shot, background, b.x + b.width - 1, b.y, 0, 1, b.height) >= 0.7;
        // ...around nothing but the background.
        const bool empty =
            PixelOf(shot, b.x + b.width / 2, b.y + b.height / 2) == background &&
            PixelOf(shot, b.x + b.width / 3, b.y + b.height / 3) == background &&
            PixelOf(shot, b.x + 2 * b.width / 3, b.y + 2 * b.height / 3) == background;
        if (square && empty)
            boxes.push_back(WindowBox{b.x + shot.originX, b.y + shot.originY, b.width, b.height});
    }
    return boxes;
}

bool ShowsTicked(const Screenshot& shot, const DialogLandmarks& marks, const WindowBox& box) {
    const auto centre = PixelAt(shot, box.x + box.width / 2, box.y + box.height / 2);
    return centre && *centre != marks.background;
}

bool TickFirstCheckBox(unsigned long window, const DialogLandmarks& marks) {
    const auto shot = TakeScreenshot(window);
    if (!shot)
        return false;
    const std::vector<WindowBox> boxes = FindUncheckedBoxes(*shot, marks);
    if (boxes.empty())
        return false;
    const WindowBox box = boxes.front();
    if (!ClickInWindow(window, box.x + box.width / 2, box.y + box.height / 2))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        const auto now = TakeScreenshot(window);
        if (now && ShowsTicked(*now, marks, box))
            return true;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::optional<DialogLandmarks> ClickDialogTab(unsigned long window, const DialogLandmarks& marks,
                                              int page) {
    const WindowBox& tab = marks.tabs[static_cast<size_t>(page)];
    if (!ClickInWindow(window, tab.x + tab.width / 2, tab.y + tab.height / 2))
        return std::nullopt;
    return WaitForDialogLandmarks(window, page);
}

bool AnswerMessageBox(const std::string& title, pid_t pid, std::chrono::milliseconds bound) {
    const unsigned long box = FindWindow(title, pid, bound);
    return box != 0 && FocusWindow(box) && PressKey("Return");
}

} // namespace tvx::test
