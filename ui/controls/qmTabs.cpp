/*
 * Draws a custom strip of tab headers and turns a left click on a tab into a selection event.
 * Every paint, redraw and mouse event first recomputes the layout with tvx::LayoutTabStrip from
 * each tab's enabled flag, title and measured text, then passes the pointer state to
 * tvx::HitTestTabs. The mouse handlers only update that pointer state and redraw, and the paint
 * handler draws from the fresh layout. The tab records are read through the pointer given to the
 * constructor, tabCount entries of them, so they must outlive the panel. The host must not be
 * null, since drawing takes its theme colours with no check.
 */
#include "ui/controls/qmTabs.h"

#include "core/host/tvxHost.h"

#include <vector>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(qmTabs, wxPanel) EVT_PAINT(qmTabs::OnTabsPaint)
    EVT_MOTION(qmTabs::OnTabsMouseMove) EVT_LEFT_DOWN(qmTabs::OnTabsLeftDown)
        EVT_LEFT_UP(qmTabs::OnTabsLeftUp) EVT_LEAVE_WINDOW(qmTabs::OnTabsMouseLeave)
            wxEND_EVENT_TABLE()

                namespace {

    // Theme colour keys for one tab's fill, outline and text, looked up through the host when the
    // tab is drawn.
    struct TabLook {
        int fill;
        int outline;
        int text;
    };

} // namespace

qmTabs::qmTabs(wxWindow* parent, tvxHost* hostObject, wxEvtHandler* ownerHandler,
               PopupTab* tabRecords, long long count, int gapPixels, float factor, int selected)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      host(hostObject), owner(ownerHandler), tabCount(count), tabs(tabRecords), gap(gapPixels),
      innerMarginFactor(factor), selection(selected) {
    // Each mouse move repaints the whole strip, so drawing goes through a buffer and the tabs do
    // not flicker.
    SetDoubleBuffered(true);
}

tvx::TabStripLayout qmTabs::Measure(wxDC& dc) {
    // The panel's font is set first, so the measured extents match the text that is drawn later.
    dc.SetFont(GetFont());
    std::vector<tvx::TabInput> inputs;
    inputs.reserve(static_cast<size_t>(tabCount));
    for (long long i = 0; i < tabCount; ++i)
        inputs.push_back({tabs[i].enabled, tabs[i].title});
    return tvx::LayoutTabStrip(
        inputs, selection, gap, innerMarginFactor, [&dc](const std::string& title) {
            const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(title));
            return tvx::TabTextExtent{extent.x, extent.y};
        });
}

// When paint is false this only lays out the tabs, hit-tests the pointer and returns the strip's
// natural size in size. When paint is true it draws instead and reads size.x as the width of the
// base line.
void qmTabs::DrawTabs(bool paint, wxDC& dc, wxSize& size) {
    layout = Measure(dc);
    innerMargin = layout.innerMargin;
    if (!paint) {
        tvx::HitTestTabs(layout, selection, pointer);
        size = wxSize(layout.width, layout.height);
        return;
    }

    // The look is chosen in priority order: the selected tab while pressed, then the selected tab,
    // then a hovered tab while pressed, then a hovered tab, and otherwise the plain look.
    const bool pressedOnSelected = pointer.pressed && pointer.hit == selection;
    for (long long i = 0; i < tabCount; ++i) {
        const tvx::TabBox& box = layout.boxes[static_cast<size_t>(i)];
        // Tabs the layout does not show keep their index but are skipped here.
        if (!box.shown)
            continue;
        const int index = static_cast<int>(i);
        TabLook look{ovsHost::kButtonFaceColour, ovsHost::kDarkFaceColour, ovsHost::kTextColour};
        if (index == selection && pressedOnSelected)
            look = {ovsHost::kAccentColour, ovsHost::kAccentColour, ovsHost::kPressedTabTextColour};
        else if (index == selection)
            look = {ovsHost::kBackgroundColour, ovsHost::kAccentColour, ovsHost::kAccentColour};
        else if (index == pointer.hovered && pointer.pressed)
            look = {ovsHost::kAccentColour, ovsHost::kDarkFaceColour, ovsHost::kButtonFaceColour};
        else if (index == pointer.hovered)
            look = {ovsHost::kDarkFaceColour, ovsHost::kDarkFaceColour, ovsHost::kTextColour};
        dc.SetBrush(wxBrush(host->GetThemeColour(look.fill), wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(host->GetThemeColour(look.outline), 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(box.x, box.y, box.width, box.height);
        dc.SetTextForeground(host->GetThemeColour(look.text));
        dc.DrawText(wxString::FromUTF8(tabs[i].title), box.textX, box.textY);
    }

    // The base line stays open under the selected tab, so that tab joins the page below it.
    const int row = gap + layout.tabHeight - 1;
    dc.SetPen(wxPen(host->GetThemeColour(ovsHost::kAccentColour), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, row, size.x, row);
    if (layout.hasSelectedSpan) {
        dc.SetPen(wxPen(host->GetThemeColour(pressedOnSelected ? ovsHost::kAccentColour
                                                               : ovsHost::kBackgroundColour),
                        1, wxPENSTYLE_SOLID));
        // The span leaves one pixel at each end, so with a span from 40 to 100 only 41 through 99
        // is redrawn and the tab's side outlines still meet the line. While the selected tab is
        // pressed the span is drawn in the accent colour, so the line looks closed.
        dc.DrawLine(layout.selectedStart + 1, row, layout.selectedEnd - 1, row);
    }
}

// The client DC is used only for measuring; the actual drawing happens in the paint handler that
// Refresh(false) triggers, without erasing the background.
void qmTabs::RedrawTabs(bool resize) {
    wxClientDC dc(this);
    wxSize size;
    DrawTabs(false, dc, size);
    if (resize)
        SetMinSize(size);
    Refresh(false);
}

void qmTabs::OnTabsPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxSize size;
    // The first pass sets the minimum size and hit-tests the pointer. The second pass draws at the
    // real client size, so the base line reaches the panel's full width.
    DrawTabs(false, dc, size);
    SetMinSize(size);
    size = GetClientSize();
    DrawTabs(true, dc, size);
}

void qmTabs::OnTabsMouseMove(wxMouseEvent& event) {
    pointer.mouseX = event.GetX();
    pointer.mouseY = event.GetY();
    pointer.inside = true;
    RedrawTabs(false);
}

void qmTabs::OnTabsLeftDown(wxMouseEvent& event) {
    pointer.mouseX = event.GetX();
    pointer.mouseY = event.GetY();
    pointer.inside = true;
    pointer.pressed = true;
    RedrawTabs(false);
    // Because RedrawTabs has just passed pointer to HitTestTabs, pointer.hit is read only after
    // that call. A value of -1 means no tab is under the pointer, so nothing changes and no event
    // is posted.
    if (pointer.hit == -1)
        return;
    selection = pointer.hit;
    // The layout takes the selection as an input, so it is measured again before the repaint.
    RedrawTabs(false);
    if (owner != nullptr) {
        // This is posted even when the clicked tab was already selected. The event is queued, so
        // the owner handles it after this handler returns, and it carries the new selection index.
        auto* selected = new wxCommandEvent(wxEVT_RADIOBUTTON, 0);
        selected->SetInt(selection);
        selected->SetEventObject(this);
        wxQueueEvent(owner, selected);
    }
}

void qmTabs::OnTabsLeftUp(wxMouseEvent&) {
    pointer.pressed = false;
    // Hover is cleared along with the press, so no tab stays highlighted until the next mouse move
    // sets the pointer state again.
    pointer.hovered = -1;
    pointer.hit = -1;
    RedrawTabs(false);
}

void qmTabs::OnTabsMouseLeave(wxMouseEvent&) {
    pointer.pressed = false;
    pointer.inside = false;
    pointer.hovered = -1;
    pointer.hit = -1;
    RedrawTabs(false);
}
