#include "ui/controls/qmLinePanel.h"

qmLinePanel::qmLinePanel(wxWindow* parent, wxSizer* sizer, const wxColour& colour, bool horizontal,
                         bool addToSizer)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel") {
    const wxSize thin = horizontal ? wxSize(wxDefaultCoord, 1) : wxSize(1, wxDefaultCoord);
    SetSize(thin);
    // A sizer asks for the minimum, not the current size: pin the thin side there too.
    SetMinSize(thin);
    SetBackgroundColour(colour);
    if (addToSizer && sizer != nullptr) {
        const int flags =
            horizontal ? (wxEXPAND | wxLEFT | wxRIGHT) : (wxEXPAND | wxTOP | wxBOTTOM);
        sizer->Add(this, 0, flags, 0);
    }
}
