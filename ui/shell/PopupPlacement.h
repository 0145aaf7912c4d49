#pragma once

// Where the settings dialog goes and how large it may be, from the space the screen gives it.
// Pure arithmetic, so the rules can be checked without a display.

#include <wx/gdicmn.h>

namespace tvx {

// The dialog's frame around its content: the content's minimum plus this, each way.
inline constexpr int kPopupFrameMargin = 32;
// The widest the page row is designed to be, its borders and the frame included.
inline constexpr int kPopupDesignWidth = 1024;

struct PopupPlacement {
    wxSize minSize;
    wxSize size;
    wxPoint position;
};

// The dialog's minimum and size, and its position centred in `area` (the client area of the
// display it opens on): the minimum is the content's minimum plus the frame, never larger than
// the area; with `fit` the size is that minimum, else `current` (the stored size) kept between
// the minimum and the area. The whole window lies inside the area, so OK and Cancel are always
// on the screen. An empty area (no display known) limits nothing.
PopupPlacement PlacePopup(wxSize contentMinimum, wxSize current, bool fit, const wxRect& area);

// A window of `size` (no larger than `area`) centred in `area` on both axes; an empty area (no
// display known) leaves it at (0, 0).
wxRect CentredIn(const wxRect& area, wxSize size);

// A window of `size` at `position` moved the least that puts it inside `area` (its top-left
// corner wins when it is larger).
wxPoint KeepInside(wxPoint position, wxSize size, const wxRect& area);

// The height the dialog grows to so that a page `missing` pixels short shows whole: no higher
// than the area (the page scrolls for the rest), never lower than it is.
int GrownHeight(int height, int missing, const wxRect& area);

} // namespace tvx
