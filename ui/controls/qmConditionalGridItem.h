#pragma once

#include <wx/object.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

class qmLinePanel;
class tvxHost;

// One row of the conditional grid: a label, a control (one window or a sizer holding a group of
// controls), an optional separator line above it and an optional gap.
class qmConditionalGridItem : public wxObject {
public:
    qmConditionalGridItem(const wxString& labelText, wxWindow* control, wxWindow* parent,
                          tvxHost* host, int controlFlags, int controlBorder, int gap,
                          wxWindowID labelId, bool separatorWanted);
    qmConditionalGridItem(const wxString& labelText, wxSizer* control, wxWindow* parent,
                          tvxHost* host, int controlFlags, int controlBorder, int gap,
                          wxWindowID labelId, bool separatorWanted);
    // A control sizer that is not in the grid belongs to no one else: the row deletes it. Its
    // windows belong to the page panel and stay.
    ~qmConditionalGridItem() override;

    qmConditionalGridItem(const qmConditionalGridItem&) = delete;
    qmConditionalGridItem& operator=(const qmConditionalGridItem&) = delete;

    wxString labelText;
    bool visible = true;
    bool detached = true;
    wxWindow* control = nullptr;
    wxSizer* controlSizer = nullptr;
    wxWindow* parentWindow = nullptr;
    qmLinePanel* separator = nullptr;
    bool separatorWanted = false;
    bool controlIsSizer = false;
    int controlFlags = 0;
    int controlBorder = 0;
    int gap = 0;
    wxStaticText* label = nullptr;

private:
    void InitGridItemLabel(const wxString& text, wxWindow* parent, tvxHost* host, int flags,
                           int border, int gapPixels, wxWindowID labelId, bool wantsSeparator);
};
