#include "ui/controls/qmSpinSlider.h"

#include "core/host/tvxHost.h"
#include "ui/controls/GtkSpinDecimalPoint.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Blocks the control's own handlers while it moves its spin box or slider itself: GTK can
// report a programmatic change as typed text.
class Silence {
public:
    explicit Silence(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Silence() { flag_ = previous_; }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// The label's texts differ mostly in their digits: one text per shape is measured, its digits
// replaced by the widest digit of the font, which no text of that shape can exceed.
wxString DigitShape(const wxString& text, wxUniChar digit) {
    wxString shape = text;
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        if (*it >= '0' && *it <= '9')
            *it = digit;
    }
    return shape;
}

} // namespace

qmSpinSlider::qmSpinSlider(wxWindow* parent, tvxHost* host, wxWindowID id, wxEvtHandler* tgt,
                           const wxString& unitText, long long initial, long long minimum,
                           long long maximum, IntFormatter formatter, long long minLabelWidth,
                           bool hideSpinBox)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      intFormatter(std::move(formatter)), labelMinWidth(minLabelWidth), target(tgt), curve(true),
      hideSpin(hideSpinBox), intValue(initial), initialPos(initial), sliderMin(minimum),
      sliderMax(maximum) {
    CreateSpinBox(host, initial, minimum, maximum);
    BuildSpinSliderControls(host, unitText);
}

qmSpinSlider::qmSpinSlider(wxWindow* parent, tvxHost* host, wxWindowID id, wxEvtHandler* tgt,
                           const wxString& unitText, double initial, double minimum, double maximum,
                           RealFormatter formatter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      realFormatter(std::move(formatter)), labelMinWidth(76), extraDecimals(1), target(tgt),
      realMode(true), curve(true), sliderMin(0), sliderMax(2000), realValue(initial),
      initialRealValue(initial), realMin(minimum), realMax(maximum) {
    initialPos = ValueToSliderPos(initial);
    intValue = initialPos;
    CreateSpinBox(host, static_cast<long long>(std::trunc(initial)),
                  static_cast<long long>(std::trunc(minimum)),
                  static_cast<long long>(std::trunc(maximum)));
    BuildSpinSliderControls(host, unitText);
}

wxWindow* qmSpinSlider::SpinWindow() const {
    return realMode ? static_cast<wxWindow*>(spinDouble) : static_cast<wxWindow*>(spin);
}

tvx::SliderScale qmSpinSlider::Scale() const {
    return tvx::SliderScale{realMin, realMax, sliderMin, sliderMax, curve, curvePower};
}

void qmSpinSlider::CreateSpinBox(tvxHost* host, long long initial, long long minimum,
                                 long long maximum) {
    long style = wxSP_ARROW_KEYS | wxALIGN_CENTRE_HORIZONTAL;
    if (host != nullptr && host->themed)
        style |= wxBORDER_NONE;
    wxSpinCtrlBase* box = nullptr;
    int bestSpinWidth = 0;
    if (realMode) {
        spinDouble =
            new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 style, static_cast<double>(minimum), static_cast<double>(maximum),
                                 static_cast<double>(initial), 1.0, "wxSpinCtrlDouble");
        // A settings value reads the same for every user, whatever locale the host runs in.
        tvx::ShowDecimalPoint(*spinDouble);
        // Measured with the most decimals it will ever show (below 0.1), so the box never
        // gets narrower than its text field needs.
        spinDouble->SetDigits(static_cast<unsigned>(tvx::DecimalsForValue(0.0, extraDecimals)));
        bestSpinWidth = spinDouble->GetBestSize().x;
        UpdateDigits();
        {
            // The control starts from its initial value, not from that value's integer part.
            Silence quiet(updatingControls);
            spinDouble->SetValue(realValue);
        }
        // Narrower text margins (2 pixels less) have no counterpart on GTK's spin button, whose
        // text field the toolkit does not expose; its own margins stay.
        box = spinDouble;
    } else {
        spin = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              style, static_cast<int>(minimum), static_cast<int>(maximum),
                              static_cast<int>(initial), "wxSpinCtrl");
        box = spin;
        bestSpinWidth = spin->GetBestSize().x;
    }
    // GTK draws the spin box as a text field with both arrow buttons beside it; narrower than
    // its natural width the arrows cannot be clicked, so that width is the floor.
    const double scale = host != nullptr ? host->uiScale : 1.0;
    const int designed = static_cast<int>(std::lround(scale * 56.0));
    const int width = std::max(designed, bestSpinWidth);
    box->SetInitialSize(wxSize(width, wxDefaultCoord));
}

void qmSpinSlider::BuildSpinSliderControls(tvxHost*, const wxString& unitText) {
    label = new wxStaticText(this, wxID_ANY, unitText, wxDefaultPosition, wxDefaultSize, 0,
                             "staticText");
    // The given width is a floor for the design font; a larger font needs the room its widest
    // text takes, or the label is cut while the user moves the slider.
    const int widest = WidestLabelText();
    label->SetMinSize(wxSize(std::max(static_cast<int>(labelMinWidth), widest), wxDefaultCoord));

    long sliderStyle = wxSL_HORIZONTAL;
    if (sliderMax <= 20)
        sliderStyle |= wxSL_AUTOTICKS;
    slider = new wxSlider(this, wxID_ANY, static_cast<int>(initialPos), static_cast<int>(sliderMin),
                          static_cast<int>(sliderMax), wxDefaultPosition, wxDefaultSize,
                          sliderStyle, wxDefaultValidator, "slider");

    wxWindow* box = SpinWindow();
    slider->Bind(wxEVT_SLIDER, &qmSpinSlider::OnSliderChanged, this);
    if (realMode) {
        spinDouble->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent&) { OnSpinChanged(); });
        spinDouble->Bind(wxEVT_KEY_UP, &qmSpinSlider::OnSpinEnter, this);
    } else {
        spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { OnSpinChanged(); });
    }
    box->Bind(wxEVT_TEXT, &qmSpinSlider::OnSpinText, this);
    for (wxWindow* part : {static_cast<wxWindow*>(slider), static_cast<wxWindow*>(label), box}) {
        part->Bind(wxEVT_ENTER_WINDOW, &qmSpinSlider::ForwardCrossing, this);
        part->Bind(wxEVT_LEAVE_WINDOW, &qmSpinSlider::ForwardCrossing, this);
    }

    rowSizer = new wxBoxSizer(wxHORIZONTAL);
    rowSizer->Add(box, 0, 0, 0);
    rowSizer->Add(label, 0, wxLEFT | wxTOP, 4);
    rowSizer->Add(slider, 1, wxEXPAND | wxRIGHT, 0);
    if (hideSpin)
        box->Hide();
    SetSizer(rowSizer);
    Layout();

    OnSpinChanged();
}

std::vector<wxString> qmSpinSlider::PossibleLabelTexts() const {
    std::vector<wxString> texts{label->GetLabel()};
    if (realMode && realFormatter) {
        const tvx::SliderScale scale = Scale();
        const auto add = [&](double value) {
            const long long places = tvx::DecimalsForValue(value, extraDecimals);
            wxString text;
            realFormatter(tvx::RoundToDecimals(value, places, realMin, realMax), text);
            texts.push_back(text);
        };
        for (long long pos = sliderMin; pos <= sliderMax; ++pos)
            add(tvx::SliderPosToValue(scale, pos));
        // Typed values reach every decade's top, which the slider's positions may step over.
        for (double top = 0.0999; top < realMax; top = top * 10.0 + 0.0009)
            add(top);
    } else if (!realMode && intFormatter) {
        for (long long value = sliderMin; value <= sliderMax; ++value) {
            wxString text;
            intFormatter(static_cast<int>(value), text);
            texts.push_back(text);
        }
    }
    return texts;
}

int qmSpinSlider::WidestLabelText() {
    // Measured as the label itself measures its text (GTK rounds a label's width up, which the
    // text extent alone does not).
    const auto width = [this](const wxString& text) {
        label->SetLabel(text);
        return label->GetBestSize().x;
    };
    const wxString shown = label->GetLabel();
    wxUniChar widestDigit = '0';
    int digitWidth = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const int digitShown = label->GetTextExtent(wxString(digit)).x;
        if (digitShown > digitWidth) {
            digitWidth = digitShown;
            widestDigit = digit;
        }
    }
    std::set<wxString> shapes;
    for (const wxString& text : PossibleLabelTexts())
        shapes.insert(DigitShape(text, widestDigit));
    int widest = 0;
    for (const wxString& shape : shapes)
        widest = std::max(widest, width(shape));
    label->SetLabel(shown);
    return widest;
}

void qmSpinSlider::ForwardCrossing(wxMouseEvent& event) {
    // Handlers bound on the whole control (hover help) see the parts' crossings too; the part's
    // native widget must still get the event, or GTK stops tracking the pointer over it.
    wxQueueEvent(this, event.Clone());
    event.Skip();
}

long long qmSpinSlider::ValueToSliderPos(double value) const {
    return tvx::ValueToSliderPos(Scale(), value);
}

void qmSpinSlider::SetRealValue(double value) {
    if (!realMode)
        return;
    realValue = value;
    UpdateDigits();
    {
        Silence quiet(updatingControls);
        slider->SetValue(static_cast<int>(ValueToSliderPos(value)));
        spinDouble->SetValue(value);
    }
    RefreshLabel();
}

void qmSpinSlider::SetIntValue(long long value) {
    if (realMode)
        return;
    intValue = std::clamp(value, sliderMin, sliderMax);
    {
        Silence quiet(updatingControls);
        slider->SetValue(static_cast<int>(intValue));
        spin->SetValue(static_cast<int>(intValue));
    }
    RefreshLabel();
}

double qmSpinSlider::GetRealValue() const {
    return tvx::RoundToDecimals(realValue, decimals, realMin, realMax);
}

void qmSpinSlider::UpdateDigits() {
    decimals = tvx::DecimalsForValue(realValue, extraDecimals);
    if (spinDouble != nullptr) {
        Silence quiet(updatingControls);
        spinDouble->SetDigits(static_cast<unsigned>(decimals));
    }
}

void qmSpinSlider::RefreshLabel() {
    wxString text;
    if (realMode && realFormatter) {
        realFormatter(GetRealValue(), text);
        label->SetLabel(text);
    } else if (!realMode && intFormatter) {
        intFormatter(static_cast<int>(intValue), text);
        label->SetLabel(text);
    }
}

void qmSpinSlider::NotifyChange(bool updateDigits) {
    if (realMode && updateDigits)
        UpdateDigits();
    RefreshLabel();
    if (target == nullptr || notificationPending)
        return;
    notificationPending = true;
    CallAfter(&qmSpinSlider::PostNotification);
}

void qmSpinSlider::PostNotification() {
    notificationPending = false;
    if (target == nullptr)
        return;
    if (realMode) {
        wxQueueEvent(target, new wxSpinDoubleEvent(wxEVT_SPINCTRLDOUBLE, 0, realValue));
    } else {
        auto* event = new wxCommandEvent(wxEVT_SLIDER, 0);
        event->SetInt(static_cast<int>(intValue));
        wxQueueEvent(target, event);
    }
}

void qmSpinSlider::OnSliderChanged(wxCommandEvent&) {
    if (updatingControls)
        return;
    const int pos = slider->GetValue();
    intValue = pos;
    {
        Silence quiet(updatingControls);
        if (realMode) {
            realValue = tvx::SliderPosToValue(Scale(), pos);
            spinDouble->SetValue(realValue);
        } else {
            spin->SetValue(pos);
        }
    }
    NotifyChange(true);
}

void qmSpinSlider::OnSpinChanged() {
    if (updatingControls)
        return;
    if (realMode) {
        realValue = spinDouble->GetValue();
        Silence quiet(updatingControls);
        slider->SetValue(static_cast<int>(ValueToSliderPos(realValue)));
    } else {
        intValue = spin->GetValue();
        Silence quiet(updatingControls);
        slider->SetValue(static_cast<int>(intValue));
    }
    NotifyChange(true);
}

void qmSpinSlider::OnSpinText(wxCommandEvent& event) {
    if (updatingControls)
        return;
    const std::string text = event.GetString().utf8_string();
    if (realMode) {
        realValue = tvx::ParseRealSpinText(text);
        Silence quiet(updatingControls);
        slider->SetValue(static_cast<int>(ValueToSliderPos(realValue)));
    } else {
        intValue = tvx::ParseIntegerSpinText(text);
        Silence quiet(updatingControls);
        slider->SetValue(static_cast<int>(intValue));
    }
    // The decimals stay while the user types.
    NotifyChange(false);
}

void qmSpinSlider::OnSpinEnter(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN)
        NotifyChange(true);
}
