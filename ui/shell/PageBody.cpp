/*
 * Creates a page's scrolled body, scrolling 12 pixels a step both ways, and measures a page's
 * content by its sizer's minimum, or by its best size without a sizer.
 */
#include "ui/shell/PageBody.h"

#include <wx/sizer.h>

namespace tvx {

namespace {

constexpr int kPageScrollStep = 12;

} // namespace

wxScrolledWindow* MakePageBody(wxWindow* parent) {
    auto* page = new wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL | wxBORDER_NONE | wxVSCROLL | wxHSCROLL);
    page->SetScrollRate(kPageScrollStep, kPageScrollStep);
    return page;
}

wxSize PageContentMinimum(wxWindow* page) {
    wxSizer* sizer = page->GetSizer();
    return sizer != nullptr ? sizer->GetMinSize() : page->GetBestSize();
}

} // namespace tvx
