#include "ui/shell/PageRowSizer.h"

namespace tvx {

wxSize PageRowSizer::CalcMin() {
    // The box sizer's own pass also counts the proportions that the layout then shares out.
    const wxSize proportional = wxBoxSizer::CalcMin();
    int width = 0;
    for (wxSizerItem* item : GetChildren()) {
        if (item->IsShown())
            width += item->GetMinSizeWithBorder().x;
    }
    return wxSize(width, proportional.y);
}

} // namespace tvx
