#pragma once

// The body of a page of the shell: a window that scrolls over the page's controls where the
// screen is too small for them, so that the bottom row with OK and Cancel always stays in view.

#include <wx/scrolwin.h>

namespace tvx {

// The page row's left and right border in the shell's main column.
inline constexpr int kPageRowBorder = 16;

wxScrolledWindow* MakePageBody(wxWindow* parent);

// What a page's content needs, whatever room its scrolled body has now.
wxSize PageContentMinimum(wxWindow* page);

} // namespace tvx
