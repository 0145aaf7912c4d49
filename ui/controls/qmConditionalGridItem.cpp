/*
 * Builds one row's label and keeps the settings the grid needs to place the row's control later.
 * The two constructors differ only in whether the control is a single window or a sizer holding a
 * group of controls, and both hand everything else to InitGridItemLabel. The row starts detached,
 * so a sizer control belongs to the row until the grid takes it.
 */
#include "ui/controls/qmConditionalGridItem.h"

#include "core/host/tvxHost.h"

qmConditionalGridItem::qmConditionalGridItem(const wxString& text, wxWindow* controlWindow,
                                             wxWindow* parent, tvxHost* host, int flags, int border,
                                             int gapPixels, wxWindowID labelId, bool wantsSeparator)
    : control(controlWindow) {
    InitGridItemLabel(text, parent, host, flags, border, gapPixels, labelId, wantsSeparator);
}

qmConditionalGridItem::qmConditionalGridItem(const wxString& text, wxSizer* controlGroup,
                                             wxWindow* parent, tvxHost* host, int flags, int border,
                                             int gapPixels, wxWindowID labelId, bool wantsSeparator)
    : controlSizer(controlGroup), controlIsSizer(true) {
    InitGridItemLabel(text, parent, host, flags, border, gapPixels, labelId, wantsSeparator);
}

// Only a sizer control is deleted, and only while the row is out of the grid; a window control is
// never deleted here.
qmConditionalGridItem::~qmConditionalGridItem() {
    if (controlIsSizer && detached)
        delete controlSizer;
}

void qmConditionalGridItem::InitGridItemLabel(const wxString& text, wxWindow* parent, tvxHost* host,
                                              int flags, int border, int gapPixels,
                                              wxWindowID labelId, bool wantsSeparator) {
    labelText = text;
    controlFlags = flags;
    controlBorder = border;
    gap = gapPixels;
    parentWindow = parent;
    separatorWanted = wantsSeparator;
    // The label is created as a child of the parent window, so wxWidgets destroys it with that
    // window; the row keeps only a pointer to it.
    label =
        new wxStaticText(parent, labelId, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // A null host is allowed and leaves the label with its default look.
    if (host != nullptr)
        host->ApplyThemeToControl(label);
}
