#pragma once

#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/sizer.h>

// A one-pixel separator line: the conditional grid's row separators, the line above the dialog's
// bottom row and the line before the help panel.
class qmLinePanel : public wxPanel {
public:
    // A horizontal line is one pixel high and stretches across a vertical sizer; a vertical one
    // is one pixel wide and stretches to a horizontal sizer's height.
    qmLinePanel(wxWindow* parent, wxSizer* sizer, const wxColour& colour, bool horizontal,
                bool addToSizer);
};
