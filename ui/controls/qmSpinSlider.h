#pragma once

#include "ui/controls/SliderScale.h"

#include <functional>
#include <vector>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

class tvxHost;

// The Encoding page's value control: a small spin box, a label and a slider editing one value.
// Integer mode uses the slider positions as values; real mode maps 2001 positions onto a wide
// range by a cubic curve and shows as many decimals as the value's size calls for. Every user
// change refreshes the label and posts one queued notification (id 0) to the target: the slider
// event with the integer value, or the real spin event with the real value.
class qmSpinSlider : public wxPanel {
public:
    using IntFormatter = std::function<void(int value, wxString& out)>;
    using RealFormatter = std::function<void(double value, wxString& out)>;

    qmSpinSlider(wxWindow* parent, tvxHost* host, wxWindowID id, wxEvtHandler* target,
                 const wxString& unitText, long long initial, long long minimum, long long maximum,
                 IntFormatter formatter, long long labelMinWidth, bool hideSpin);
    qmSpinSlider(wxWindow* parent, tvxHost* host, wxWindowID id, wxEvtHandler* target,
                 const wxString& unitText, double initial, double minimum, double maximum,
                 RealFormatter formatter);

    // Real mode only: moves slider and spin box to `value` without a notification; the label
    // follows.
    void SetRealValue(double value);
    // Integer mode only: the same for an integer value (kept within the slider's range).
    void SetIntValue(long long value);
    // The real value rounded to the shown decimals and clamped to the range.
    double GetRealValue() const;
    void UpdateDigits();
    long long ValueToSliderPos(double value) const;
    void NotifyChange(bool updateDigits);
    // Rewrites the label from the current value, posting nothing: for an owner that set the
    // integer value, slider or spin box directly.
    void RefreshLabel();

    // Read and written directly by the settings dialog.
    wxStaticText* label = nullptr;
    wxSpinCtrl* spin = nullptr;
    wxSpinCtrlDouble* spinDouble = nullptr;
    wxSlider* slider = nullptr;
    IntFormatter intFormatter;
    RealFormatter realFormatter;
    long long labelMinWidth = 0;
    long long extraDecimals = 0;
    long long decimals = -1;
    wxBoxSizer* rowSizer = nullptr;
    wxEvtHandler* target = nullptr;
    bool realMode = false;
    bool curve = false;
    double curvePower = 3.0;
    bool hideSpin = false;
    long long intValue = 0;
    long long initialPos = 0;
    long long sliderMin = 0;
    long long sliderMax = 0;
    double realValue = 0.0;
    double initialRealValue = 0.0;
    double realMin = 0.0;
    double realMax = 0.0;

private:
    void BuildSpinSliderControls(tvxHost* host, const wxString& unitText);
    void CreateSpinBox(tvxHost* host, long long initial, long long minimum, long long maximum);
    void OnSliderChanged(wxCommandEvent& event);
    void OnSpinChanged();
    void OnSpinText(wxCommandEvent& event);
    void OnSpinEnter(wxKeyEvent& event);
    void ForwardCrossing(wxMouseEvent& event);
    void PostNotification();
    tvx::SliderScale Scale() const;
    // Every text the label can show: the unit text and what the formatter makes of each value
    // the control can hold.
    std::vector<wxString> PossibleLabelTexts() const;
    // The widest of them in the label's font (the label shows each once and gets its text
    // back).
    int WidestLabelText();
    wxWindow* SpinWindow() const;

    // GTK raises a text and a value event for one arrow click: the notifications of one event
    // dispatch are merged into one, posted with the value the control ends with.
    bool notificationPending = false;
    // Set while the control moves its own spin box or slider.
    bool updatingControls = false;
};
