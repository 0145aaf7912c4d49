#pragma once

#include "ui/controls/PopupTab.h"
#include "ui/controls/TabLayout.h"

#include <wx/dc.h>
#include <wx/panel.h>

class tvxHost;

// The owner-drawn tab strip at the top of the settings dialog. It knows no pages: a click on
// another enabled tab selects it and posts a radio-button command event (id 0, integer = the
// tab's index) to the owner, which switches the page.
class qmTabs : public wxPanel {
public:
    qmTabs(wxWindow* parent, tvxHost* host, wxEvtHandler* owner, PopupTab* tabs, long long count,
           int gap, float innerMarginFactor, int selection);

    // One pass over the tabs. Measuring (paint false) returns in `size` what the strip needs and
    // updates hover and hit; painting draws into `dc` for the client size given in `size`.
    void DrawTabs(bool paint, wxDC& dc, wxSize& size);

    // Hit-tests at once (a press selects through it) and schedules a repaint: GTK3 does not
    // draw reliably through a client context, so drawing happens only in the paint handler.
    void RedrawTabs(bool resize);

    int GetSelection() const { return selection; }
    int GetHovered() const { return pointer.hovered; }
    bool IsPressed() const { return pointer.pressed; }
    // Layout of the last pass, in client coordinates.
    const tvx::TabStripLayout& LastLayout() const { return layout; }

    tvxHost* host = nullptr;
    wxEvtHandler* owner = nullptr;
    long long tabCount = 0;
    PopupTab* tabs = nullptr;
    int gap = 8;
    float innerMargin = 0.0f;
    float innerMarginFactor = 0.75f;
    int selection = 0;

private:
    void OnTabsPaint(wxPaintEvent& event);
    void OnTabsMouseMove(wxMouseEvent& event);
    void OnTabsLeftDown(wxMouseEvent& event);
    void OnTabsLeftUp(wxMouseEvent& event);
    void OnTabsMouseLeave(wxMouseEvent& event);

    tvx::TabStripLayout Measure(wxDC& dc);

    tvx::TabPointerState pointer;
    tvx::TabStripLayout layout;

    wxDECLARE_EVENT_TABLE();
};
