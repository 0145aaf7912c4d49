/*
 * Measures how readable the text in a screenshot is. TextLines scans the box row by row against
 * its most common colour, groups each run of rows holding a pixel that stands out into a line, and
 * scores each line by the strongest contrast between any of its pixels and that line's own most
 * common colour. StillScreenArea captures an area repeatedly until it stops changing, so these
 * measures read a settled screen, and ExpectLinesReadable applies them to a whole shot.
 */
#include "tests/shared/Legibility.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace tvx::test {

namespace {

// A pixel this different from the background belongs to a line (an anti-aliased stroke's edge
// included); below it, a line's rows end.
constexpr double kStandsOut = 1.5;
// Text is taller than this; thinner marks are rules and outlines.
constexpr int kThinnestText = 3;

// Turns an sRGB channel into linear light; the relative luminance and contrast ratio below follow
// the WCAG definitions.
double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

Rgb PixelAt(const Screenshot& shot, int x, int y) {
    const std::uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Packs a colour into one 24-bit int so it can key the count map.
int Key(Rgb c) {
    return (c.r << 16) | (c.g << 8) | c.b;
}

// The box as far as it lies in the screenshot.
WindowBox Clipped(const Screenshot& shot, const WindowBox& box) {
    // A box reaching past the edges is cut to them: x = -5 with width 20 on a shot 100 wide gives
    // left 0, right 15, width 15. A box wholly outside gets a width or height of 0.
    const int left = std::clamp(box.x, 0, shot.width);
    const int top = std::clamp(box.y, 0, shot.height);
    const int right = std::clamp(box.x + box.width, 0, shot.width);
    const int bottom = std::clamp(box.y + box.height, 0, shot.height);
    return WindowBox{left, top, right - left, bottom - top};
}

} // namespace

double ContrastRatio(Rgb a, Rgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Ranges from 1 (equal colours) to 21: black on white gives (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool ShowsSomething(const Screenshot& shot) {
    // Compares every pixel with the first one; a shot of zero or one pixel shows nothing.
    for (size_t at = 3; at + 2 < shot.rgb.size(); at += 3) {
        if (shot.rgb[at] != shot.rgb[0] || shot.rgb[at + 1] != shot.rgb[1] ||
            shot.rgb[at + 2] != shot.rgb[2])
            return true;
    }
    return false;
}

Rgb MostCommonColour(const Screenshot& shot, const WindowBox& box) {
    const WindowBox area = Clipped(shot, box);
    std::map<int, long> counts;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x)
            ++counts[Key(PixelAt(shot, x, y))];
    }
    // On a tie, max_element keeps the first count found, and the map walks keys in ascending
    // order, so the lowest packed colour wins.
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // An empty area has no counts at all and is reported as black.
    if (most == counts.end())
        return Rgb{0, 0, 0};
    const int key = most->first;
    return Rgb{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
               static_cast<std::uint8_t>(key)};
}

std::vector<TextLine> TextLines(const Screenshot& shot, const WindowBox& box) {
    const WindowBox area = Clipped(shot, box);
    const Rgb background = MostCommonColour(shot, area);
    std::vector<TextLine> lines;
    int top = -1;
    const auto endLine = [&](int end) {
        // Runs shorter than three rows are rules or outlines, not text: rows 10 and 11 marked with
        // 12 clear give 2 and are dropped, while rows 10 to 12 give 3 and count as a line.
        if (end - top < kThinnestText) {
            top = -1;
            return;
        }
        TextLine line;
        line.top = top;
        line.height = end - top;
        // Each line is judged against its own background, so text on a highlighted row is compared
        // with the highlight.
        line.background =
            MostCommonColour(shot, WindowBox{area.x, line.top, area.width, line.height});
        for (int y = line.top; y < end; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x)
                line.contrast =
                    std::max(line.contrast, ContrastRatio(PixelAt(shot, x, y), line.background));
        }
        lines.push_back(line);
        top = -1;
    };
    for (int y = area.y; y < area.y + area.height; ++y) {
        bool marked = false;
        for (int x = area.x; x < area.x + area.width && !marked; ++x)
            marked = ContrastRatio(PixelAt(shot, x, y), background) >= kStandsOut;
        if (marked && top < 0)
            top = y;
        else if (!marked && top >= 0)
            endLine(y);
    }
    // A run of marked rows still open at the bottom edge ends there.
    if (top >= 0)
        endLine(area.y + area.height);
    return lines;
}

std::string Describe(Rgb colour) {
    return "(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b) + ")";
}

std::optional<Screenshot> StillScreenArea(const WindowBox& area, const std::function<void()>& wait,
                                          int looks) {
    std::optional<Screenshot> last;
    int still = 0;
    // Stops after four captures in a row equal their predecessor and show something; otherwise
    // returns the last capture after `looks` tries.
    for (int look = 0; look < looks && still < 4; ++look) {
        wait();
        auto now = TakeScreenArea(area);
        still = now && last && now->rgb == last->rgb && ShowsSomething(*now) ? still + 1 : 0;
        last = std::move(now);
    }
    return last;
}

void ExpectLinesReadable(const Screenshot& shot, size_t minLines, const std::string& context) {
    // Leaves a 4-pixel margin on every side so the window's frame is not read as text.
    const WindowBox inside{4, 4, shot.width - 8, shot.height - 8};
    const std::vector<TextLine> lines = TextLines(shot, inside);
    EXPECT_GE(lines.size(), minLines)
        << context << " shows " << lines.size() << " lines of text on "
        << Describe(MostCommonColour(shot, inside));
    for (const TextLine& line : lines) {
        EXPECT_GE(line.contrast, kReadableContrast)
            << context << ": the entry at row " << line.top << " does not stand out from "
            << Describe(line.background);
    }
}

} // namespace tvx::test
