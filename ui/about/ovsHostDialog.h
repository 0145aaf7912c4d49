#pragma once

#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

class tvxHost;

// The About page of the settings dialog (page 3): logo, version line and a read-only text with
// the product's page, the libraries used and the maker's links, which open in the browser.
class ovsHostDialog : public wxPanel {
public:
    ovsHostDialog(tvxHost* host, wxWindow* parent, int mode, wxWindowID id);

    void BuildAboutPage();
    void OnAboutUrlClicked(wxTextUrlEvent& event);

    tvxHost* host = nullptr;
    wxWindow* parentWindow = nullptr;
    int mode = 0;
    wxBoxSizer* mainSizer = nullptr;
    wxStaticBitmap* logo = nullptr;
    wxStaticText* versionLine = nullptr;
    wxRichTextCtrl* text = nullptr;

private:
    void WriteLink(const wxString& label, const wxString& address);
};
