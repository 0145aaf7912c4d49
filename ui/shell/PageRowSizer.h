#pragma once

#include <wx/sizer.h>

namespace tvx {

// The page row: the pages and the help panel share its width 4 : 3. Where a page needs more
// than its share (a larger font, a longer row), the help panel gives up width down to its own
// minimum: the row's minimum is what its parts need side by side, not the width that would
// keep the 4 : 3 split at every part's minimum (which a plain box sizer asks for, and which
// made the dialog far wider than the screen).
class PageRowSizer : public wxBoxSizer {
public:
    PageRowSizer() : wxBoxSizer(wxHORIZONTAL) {}
    wxSize CalcMin() override;
};

} // namespace tvx
