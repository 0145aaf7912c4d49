#pragma once

// The small window with a gauge that shows how far the mux has come. Created, updated and
// destroyed on the main thread only, and only where a toolkit application runs.

#include <wx/event.h>
#include <wx/string.h>

class wxDialog;
class wxBoxSizer;
class wxGauge;
class wxWindow;

class MuxingDialog : public wxEvtHandler {
public:
    explicit MuxingDialog(const wxString& title);
    ~MuxingDialog() override;
    MuxingDialog(const MuxingDialog&) = delete;
    MuxingDialog& operator=(const MuxingDialog&) = delete;

    void SetValue(int value);
    void Pulse();
    wxDialog* GetDialog() const { return dialog; }
    wxGauge* GetGauge() const { return gauge; }

    wxWindow* parent = nullptr;
    wxDialog* dialog = nullptr;
    wxBoxSizer* sizer = nullptr;
    wxGauge* gauge = nullptr;
    int gaugeRange = 1000;
};
