#pragma once

// Whether text on the screen can be read, judged from its pixels as a person would: lines of
// text stand out from their background, and their strongest strokes contrast with it. Colours
// are compared by the relative luminance contrast of the web's accessibility guidelines (1 for
// the same colour, 21 for black on white).

#include "tests/shared/OutsideDriver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

// Text at least this contrasting with its background reads as well as large text must (the
// guidelines' 3:1); a disabled control's text may be fainter, shown text may not.
inline constexpr double kReadableContrast = 3.0;

double ContrastRatio(Rgb a, Rgb b);

// Whether anything is drawn in the screenshot: more than one colour. A window mapped but not
// yet painted shows one.
bool ShowsSomething(const Screenshot& shot);

// The colour most pixels of `box` (in the screenshot's pixels) have.
Rgb MostCommonColour(const Screenshot& shot, const WindowBox& box);

// One line of text: a run of pixel rows (more than a rule's few) of which some pixels stand out
// from the box's background, with the colour most of its pixels have (its own background: a
// highlighted entry has one of its own) and the strongest contrast of its pixels against that
// colour.
struct TextLine {
    int top = 0;
    int height = 0;
    Rgb background{0, 0, 0};
    double contrast = 1.0;
};

// The lines of text in `box`, top to bottom.
std::vector<TextLine> TextLines(const Screenshot& shot, const WindowBox& box);

// "(r,g,b)", for messages.
std::string Describe(Rgb colour);

// The screen in `area`, read again and again (after `wait`, at most `looks` times) until
// something is drawn there and it holds still: what the toolkit has finished drawing (an area
// never drawn is read as it is once the bound passes).
std::optional<Screenshot> StillScreenArea(const WindowBox& area, const std::function<void()>& wait,
                                          int looks);

// Fails the test unless the screenshot of an open list shows at least `minLines` lines of text
// inside its outline (4 pixels wide), each readable on its background; `context` opens every
// message.
void ExpectLinesReadable(const Screenshot& shot, size_t minLines, const std::string& context);

} // namespace tvx::test
