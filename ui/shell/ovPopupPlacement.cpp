// Where the shell's window goes and how large it gets: inside the client area of its display,
// growing with its pages' content where the screen has room, the pages scrolling for the rest.

#include "ui/controls/qmLinePanel.h"
#include "ui/shell/GtkWindowFrame.h"
#include "ui/shell/PageBody.h"
#include "ui/shell/PopupPlacement.h"
#include "ui/shell/ovPopup.h"

#include <algorithm>
#include <cstdlib>
#include <wx/display.h>
#include <wx/settings.h>

namespace {

// A window manager that keeps putting the window elsewhere is answered this often, no more.
constexpr int kMaxPlacementMoves = 4;

} // namespace

wxRect ovPopup::ScreenClientArea() const {
    int index = wxNOT_FOUND;
    if (GetParent() != nullptr)
        index = wxDisplay::GetFromWindow(GetParent());
    if (index == wxNOT_FOUND)
        index = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (index == wxNOT_FOUND)
        index = 0;
    if (static_cast<unsigned>(index) >= wxDisplay::GetCount())
        return wxRect();
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

void ovPopup::FitMinimumsInto(const wxRect& area) {
    if (area.IsEmpty())
        return;
    const wxSize columnMinimum = mainColumnSizer->GetMinSize();
    const wxSize excess(columnMinimum.x + tvx::kPopupFrameMargin - area.width,
                        columnMinimum.y + tvx::kPopupFrameMargin - area.height);
    wxSize row = pageRowSizer->GetMinSize();
    if (excess.y > 0)
        row.y = std::max(0, row.y - excess.y);
    if (excess.x > 0) {
        row.x = std::max(0, row.x - excess.x);
        // What the page row holds besides a page: its border, the separator, the help panel.
        int besides = tvx::kPageRowBorder;
        if (helpSeparator != nullptr)
            besides += helpSeparator->GetEffectiveMinSize().x;
        if (helpPanel != nullptr)
            besides += helpPanel->GetEffectiveMinSize().x;
        const int pageWidth = std::max(0, row.x - besides);
        for (wxScrolledWindow* page : {encodingPage, settingsPage}) {
            if (page->GetMinSize().x > pageWidth)
                page->SetMinSize(wxSize(pageWidth, wxDefaultCoord));
        }
    }
    pageRowSizer->SetMinSize(row);
}

void ovPopup::KeepOnScreen() {
    if (!IsShown())
        return;
    const wxRect area = ScreenClientArea();
    if (area.IsEmpty())
        return;
    const wxRect now = GetRect();
    const wxSize size(std::min(now.width, area.width), std::min(now.height, area.height));
    const wxPoint position = tvx::KeepInside(now.GetPosition(), size, area);
    if (size != now.GetSize() || position != now.GetPosition())
        Resize(wxRect(position, size));
}

void ovPopup::Resize(const wxRect& rect) {
    requestedSize = rect.GetSize();
    SetSize(rect);
}

void ovPopup::SettleOnScreen() {
    if (!awaitingPlacement) {
        KeepOnScreen();
        return;
    }
    if (!IsShown())
        return;
    const wxRect area = ScreenClientArea();
    const std::optional<tvx::WindowFrame> frame = tvx::FrameOnScreen(*this);
    if (area.IsEmpty() || !frame) {
        FinishPlacement();
        return;
    }
    // Until the window manager has shown it at the size asked for, and has carried out the
    // last move asked of it, the window is not where and how it will stay. Past the bound, it
    // is centred as it is.
    const bool late = wxGetLocalTimeMillis() >= placementDeadline;
    if (!frame->shown) {
        if (late)
            FinishPlacement();
        return;
    }
    const bool sized =
        frame->rect.width >= requestedSize.x && frame->rect.height >= requestedSize.y;
    const bool moving = placementMoves > 0 && frame->rect.GetPosition() == movedFrom;
    if ((!sized || moving) && !late)
        return;
    // The window has its size: a page whose content changed meanwhile is fitted first, and a
    // window that then gets another size is centred once it has that one.
    if (FitContentChangedWhilePlacing() && !late)
        return;
    const wxRect centred = tvx::CentredIn(area, frame->rect.GetSize());
    const bool there =
        std::abs(frame->rect.x - centred.x) <= 1 && std::abs(frame->rect.y - centred.y) <= 1;
    if (!there && placementMoves < kMaxPlacementMoves) {
        ++placementMoves;
        movedFrom = frame->rect.GetPosition();
        tvx::MoveFrameTo(*this, centred.GetPosition());
        if (!late)
            return;
    }
    FinishPlacement();
}

bool ovPopup::FitContentChangedWhilePlacing() {
    if (!contentChangedWhilePlacing)
        return false;
    contentChangedWhilePlacing = false;
    const wxSize before = requestedSize;
    if (wxScrolledWindow* page = CurrentPageBody(); page != nullptr) {
        page->FitInside();
        if (layoutFinished && page->IsShown())
            FitWindowToPage(page);
    }
    return requestedSize != before;
}

void ovPopup::FinishPlacement() {
    if (!awaitingPlacement)
        return;
    FitContentChangedWhilePlacing();
    awaitingPlacement = false;
    placementTimer.Stop();
    KeepOnScreen();
}

wxScrolledWindow* ovPopup::CurrentPageBody() const {
    return currentPage == kPageEncoding   ? encodingPage
           : currentPage == kPageSettings ? settingsPage
                                          : nullptr;
}

void ovPopup::PageContentChanged(wxScrolledWindow* page) {
    if (page == nullptr)
        return;
    page->FitInside();
    if (!layoutFinished || !page->IsShown())
        return;
    // While the window manager places the window, the toolkit reports passing sizes (a few
    // pixels, the page laid out small): fitted to them, the window would shrink to its minimum
    // or grow to the screen's height. It is fitted once placed.
    if (awaitingPlacement) {
        contentChangedWhilePlacing = true;
        Layout();
        page->FitInside();
        return;
    }
    FitWindowToPage(page);
}

void ovPopup::FitWindowToPage(wxScrolledWindow* page) {
    const wxRect area = ScreenClientArea();
    const wxSize content = tvx::PageContentMinimum(page);
    const wxRect now = GetRect();
    wxSize size = now.GetSize();
    // Rows that no longer fit: taller within the screen, and the page scrolls for the rest.
    const int missing = content.y - page->GetClientSize().y;
    size.y = tvx::GrownHeight(size.y, missing, area);
    const bool scrolls = missing > size.y - now.height;
    // A longer row (a wider check box) widens the page where the screen has room: first from
    // the help panel's share, then by a wider window. A page that scrolls makes room for its
    // scroll bar too, or the bar would cover the rows' right end.
    const int wanted =
        content.x + (scrolls ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, page) : 0);
    if (wanted > page->GetMinSize().x) {
        page->SetMinSize(wxSize(wanted, wxDefaultCoord));
        FitMinimumsInto(area);
    }
    const tvx::PopupPlacement limits =
        tvx::PlacePopup(mainColumnSizer->GetMinSize(), size, false, area);
    SetMinSize(limits.minSize);
    size.x = std::max(size.x, limits.minSize.x);
    size.y = std::max(size.y, limits.minSize.y);
    if (size != now.GetSize()) {
        const wxPoint position =
            area.IsEmpty() ? now.GetPosition() : tvx::KeepInside(now.GetPosition(), size, area);
        Resize(wxRect(position, size));
    }
    Layout();
    page->FitInside();
}
