#pragma once

#include <wx/colour.h>

class wxChoice;

namespace tvx {

// The colours of a drop-down list, closed and open.
struct ChoiceColours {
    wxColour fill;          // the closed control and its open list
    wxColour text;          // their text and the arrow
    wxColour highlight;     // the entry under the pointer or the arrow keys
    wxColour highlightText; // its text
};

// Draws `choice` in one set of colours, closed and open: the closed control one fill from edge
// to edge with its text and arrow, a thin outline in a shade between fill and text (the
// highlight colour while the pointer is over it or its list is open); the open list the same
// fill and text, its current entry in the highlight colours; a disabled control's text fainter.
//
// The toolkit's own colour setting reaches only part of GTK's combo box (its text area, not the
// button drawn around it, nor the list, which is a window of its own): a themed control showed
// a light frame around a dark box, and its list stayed in the theme's colours whatever the
// dialog's. This styles every part by a style sheet of its own, so nothing is left to the theme.
void ThemeChoice(wxChoice& choice, const ChoiceColours& colours);

} // namespace tvx
