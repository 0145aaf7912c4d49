#pragma once

// Sizes the settings dialog takes from its surroundings.

#include <wx/gdicmn.h>

namespace tvx {

// The stored dialog size as the window system gets it: -1 (no saved size) keeps its meaning,
// any other value below 1 counts as -1, and a size larger than the screen is cut to the screen.
// A hand-edited Config.ini must never hand over a size of 0 or of 100000.
wxSize StoredDialogSize(int width, int height, wxSize screen);

// The help text's height: 5 lines on a screen of 800 pixels or less, else 16, each 1.5 times
// the font's pixel height.
int HelpTextHeight(int screenHeight, int fontPixelHeight);

// The narrowest the help text may get: 22 average characters, so that its words never break
// inside (a larger font widens the pages and would squeeze the help panel), and the default
// font still leaves the dialog its designed width.
int HelpTextMinWidth(int averageCharWidth);

} // namespace tvx
