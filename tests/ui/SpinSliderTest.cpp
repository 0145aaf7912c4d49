/*
 * Drives a real qmSpinSlider inside a shown frame and checks what its slider, spin box and label
 * show and what notifications it sends. The fixture builds each control through AddReal or
 * AddInteger and pumps the event loop so posted events land in a NotificationTarget. Tests clear
 * that target's entries just before the action they measure. Pointer and keyboard tests use
 * wxUIActionSimulator under an XInputLock held for the whole test. CommaNumericLocale switches
 * LC_NUMERIC for the locale tests and puts the previous setting back when destroyed.
 */
#include "EventRecorder.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/TestHost.h"
#include "ui/controls/qmSpinSlider.h"

#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/frame.h>
#include <wx/uiaction.h>

namespace {

// The file-size label of the Encoding page: gigabytes shown in megabytes below 1.
void FileSizeText(double gigabytes, wxString& out) {
    // 0.7 gigabytes gives =700.0 MB and 12 gives =12.00 GB; the label checks below expect these
    // exact strings.
    out = gigabytes < 1.0 ? wxString::Format("=%.1f MB", gigabytes * 1000.0)
                          : wxString::Format("=%.2f GB", gigabytes);
}

// An integer 40 becomes q40.
void QualityText(int value, wxString& out) {
    out = wxString::Format("q%d", value);
}

// Switches the process's LC_NUMERIC to a locale whose decimal point is a comma, as a host does
// that calls setlocale(LC_ALL, "") for a German user, and puts the previous one back.
class CommaNumericLocale {
public:
    CommaNumericLocale() {
        // A null name only queries the current setting; the result is copied because a later
        // setlocale call may overwrite the string it points into.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        previous_ = current != nullptr ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            // A locale that is not installed makes setlocale return null, and the next name is
            // tried; the first one whose decimal point is a comma wins.
            if (std::setlocale(LC_NUMERIC, name) == nullptr)
                continue;
            if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
            // An installed locale without a comma is undone before the next try, so a search that
            // finds nothing leaves the previous locale in place and Active false.
            std::setlocale(LC_NUMERIC, previous_.c_str());
        }
    }
    // Restores unconditionally, which changes nothing when no switch took place.
    ~CommaNumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    // Copying is deleted so that one guard alone restores the saved name.
    CommaNumericLocale(const CommaNumericLocale&) = delete;
    CommaNumericLocale& operator=(const CommaNumericLocale&) = delete;

    bool Active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

class SpinSliderTest : public testing::Test {
protected:
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        // Windows of parallel test processes would overlap on the one screen, and there is one
        // pointer: one window test at a time.
        screenLock = std::make_unique<tvx::test::XInputLock>();
        // The frame has no parent, so the explicit Destroy in TearDown removes it together with
        // the panel and every control added to it.
        frame = new wxFrame(nullptr, wxID_ANY, "spin", wxPoint(0, 0), wxSize(600, 200));
        panel = new wxPanel(frame, wxID_ANY);
        sizer = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(sizer);
        frame->Show();
    }
    void TearDown() override {
        // Destroy only schedules deletion; pumping lets it happen before the next test builds its
        // own frame.
        if (frame != nullptr)
            frame->Destroy();
        tvx::test::Pump(20);
    }

    qmSpinSlider* AddReal(double initial, double minimum, double maximum) {
        // Passing doubles selects the real-valued construction with FileSizeText. AddInteger
        // passes long longs, QualityText, label width 0 and the hideSpin choice.
        auto* control = new qmSpinSlider(panel, host.get(), 500, &target, "GB", initial, minimum,
                                         maximum, FileSizeText);
        Place(control);
        return control;
    }
    qmSpinSlider* AddInteger(long long initial, long long minimum, long long maximum,
                             bool hideSpin = false) {
        auto* control = new qmSpinSlider(panel, host.get(), 501, &target, "%", initial, minimum,
                                         maximum, QualityText, 0, hideSpin);
        Place(control);
        return control;
    }
    void Place(qmSpinSlider* control) {
        // Laying out and pumping here lets the control's creation notification arrive before a
        // test clears or counts entries.
        sizer->Add(control, 0, wxEXPAND | wxALL, 4);
        panel->Layout();
        tvx::test::Pump(50);
    }
    void Settle() { tvx::test::Pump(60); }

    // Declared first, the lock is destroyed after the other members, and TearDown has already
    // destroyed the frame by then.
    std::unique_ptr<tvx::test::XInputLock> screenLock;
    std::unique_ptr<tvxHost> host = tvx::test::MakeAdapterHost();
    tvx::test::dialog::NotificationTarget target;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxBoxSizer* sizer = nullptr;
};

TEST_F(SpinSliderTest, RealControlStartsFromItsInitialValue) {
    qmSpinSlider* control = AddReal(0.7, 0.001, 400);
    // Creation posts the starting value once, as a double spin event with id 0. 0.7 maps to slider
    // position 241, and DecimalsForValue gives it three decimals.
    Settle();
    EXPECT_DOUBLE_EQ(control->realValue, 0.7);
    EXPECT_EQ(control->slider->GetValue(), 241);
    EXPECT_EQ(control->slider->GetMax(), 2000);
    EXPECT_EQ(control->decimals, 3);
    EXPECT_EQ(control->label->GetLabel(), "=700.0 MB");
    ASSERT_EQ(target.entries.size(), 1u);
    EXPECT_EQ(target.entries[0].type, wxEVT_SPINCTRLDOUBLE);
    EXPECT_EQ(target.entries[0].id, 0);
    EXPECT_DOUBLE_EQ(target.entries[0].real, 0.7);
    // The spin box takes the integer parts of the range in steps of one.
    EXPECT_DOUBLE_EQ(control->spinDouble->GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(control->spinDouble->GetMax(), 400.0);
    EXPECT_DOUBLE_EQ(control->spinDouble->GetIncrement(), 1.0);
}

TEST_F(SpinSliderTest, SetRealValueMovesEverythingButPostsNothing) {
    qmSpinSlider* control = AddReal(12.0, 0.001, 400);
    Settle();
    target.entries.clear();
    // SetRealValue moves the slider, spin text and label but posts nothing; the text shows three
    // decimals for 0.7.
    control->SetRealValue(0.7);
    Settle();
    EXPECT_TRUE(target.entries.empty());
    EXPECT_EQ(control->spinDouble->GetTextValue(), "0.700");
    EXPECT_EQ(control->label->GetLabel(), "=700.0 MB");
    EXPECT_EQ(control->slider->GetValue(), 241);
    EXPECT_EQ(control->GetRealValue(), 0.7); // bit for bit
}

// The number in the spin box is a settings value, not prose: it reads "0.700" for every user,
// and "." is what the user types, even where the host switched the C library to a comma locale.
TEST_F(SpinSliderTest, RealSpinShowsPointUnderCommaLocale) {
    CommaNumericLocale comma;
    // Failing rather than skipping keeps a missing locale from hiding this test.
    ASSERT_TRUE(comma.Active()) << "no locale with a comma decimal point is installed "
                                   "(scripts/setup generates de_DE.UTF-8)";
    qmSpinSlider* control = AddReal(12.0, 0.001, 400);
    Settle();
    control->SetRealValue(0.7);
    Settle();
    EXPECT_EQ(control->spinDouble->GetTextValue(), "0.700");
    EXPECT_EQ(control->GetRealValue(), 0.7);
    // Reading the value back goes through the spin box's own parse of its text.
    EXPECT_DOUBLE_EQ(control->spinDouble->GetValue(), 0.7);
    EXPECT_EQ(control->spinDouble->GetTextValue(), "0.700");
}

TEST_F(SpinSliderTest, RealSpinReadsTypedPointUnderCommaLocale) {
    CommaNumericLocale comma;
    ASSERT_TRUE(comma.Active()) << "no locale with a comma decimal point is installed "
                                   "(scripts/setup generates de_DE.UTF-8)";
    qmSpinSlider* control = AddReal(4.0, 0.01, 900);
    Settle();
    control->spinDouble->SetFocus();
    tvx::test::Pump(50);
    wxUIActionSimulator sim;
    // Ctrl+A selects the existing text so that the typed string replaces it.
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("1.250");
    tvx::test::Pump(100);
    EXPECT_EQ(control->spinDouble->GetTextValue(), "1.250");
    target.entries.clear();
    sim.Char(WXK_RETURN);
    // Enter is handled asynchronously, so the loop is pumped until the notification shows up.
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return !target.entries.empty(); }));
    Settle();
    EXPECT_EQ(control->GetRealValue(), 1.25);
    EXPECT_DOUBLE_EQ(control->spinDouble->GetValue(), 1.25);
    // After Enter the text is rewritten with the value's own decimals: 1.25 gets two, so 1.250
    // becomes 1.25.
    EXPECT_EQ(control->spinDouble->GetTextValue(), "1.25");
    EXPECT_EQ(control->slider->GetValue(), control->ValueToSliderPos(1.25));
}

// These numbers have no thousands separator: a comma typed out of habit is the decimal point,
// under a comma locale and under the C locale alike.
TEST_F(SpinSliderTest, RealSpinReadsTypedCommaAsDecimalPoint) {
    // Both passes run in one test. The optional holds a guard only in the comma pass, and leaving
    // the loop body destroys it, which restores the locale.
    for (const bool commaLocale : {true, false}) {
        SCOPED_TRACE(commaLocale ? "comma locale" : "C locale");
        std::optional<CommaNumericLocale> comma;
        if (commaLocale) {
            comma.emplace();
            ASSERT_TRUE(comma->Active()) << "no locale with a comma decimal point is installed "
                                            "(scripts/setup generates de_DE.UTF-8)";
        }
        qmSpinSlider* control = AddReal(4.0, 0.001, 400);
        Settle();
        control->spinDouble->SetFocus();
        tvx::test::Pump(50);
        wxUIActionSimulator sim;
        sim.Char('a', wxMOD_CONTROL);
        sim.Text("12,5");
        tvx::test::Pump(100);
        // The text keeps the comma exactly as typed until Enter rewrites it with a point.
        EXPECT_EQ(control->spinDouble->GetTextValue(), "12,5");
        // While typing, the slider and the value already follow the number.
        EXPECT_DOUBLE_EQ(control->realValue, 12.5);
        target.entries.clear();
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(tvx::test::PumpUntil([&] { return !target.entries.empty(); }));
        Settle();
        EXPECT_EQ(control->GetRealValue(), 12.5);
        EXPECT_DOUBLE_EQ(control->spinDouble->GetValue(), 12.5);
        EXPECT_EQ(control->spinDouble->GetTextValue(), "12.5");
        EXPECT_EQ(control->slider->GetValue(), control->ValueToSliderPos(12.5));
        // Destroying the control lets the second pass start from a new one.
        control->Destroy();
        Settle();
    }
}

TEST_F(SpinSliderTest, GetRealValueRoundsToShownDecimalsAndClamps) {
    qmSpinSlider* control = AddReal(1.0, 0.01, 900);
    // Writing the fields directly skips SetRealValue, so only GetRealValue's rounding to three
    // decimals turns 0.12345 into 0.123.
    control->realValue = 0.12345;
    control->decimals = 3;
    EXPECT_DOUBLE_EQ(control->GetRealValue(), 0.123);
    // 0.004 lies below the minimum 0.01, so the value clamps there and the slider rests at
    // position 0.
    control->SetRealValue(0.004);
    EXPECT_DOUBLE_EQ(control->GetRealValue(), 0.01);
    EXPECT_EQ(control->slider->GetValue(), 0);
}

TEST_F(SpinSliderTest, IntegerControlNotifiesWithSliderEvent) {
    qmSpinSlider* control = AddInteger(40, 0, 100);
    Settle();
    // An integer control reports through a slider event that carries the integer value.
    ASSERT_EQ(target.entries.size(), 1u);
    EXPECT_EQ(target.entries[0].type, wxEVT_SLIDER);
    EXPECT_EQ(target.entries[0].id, 0);
    EXPECT_EQ(target.entries[0].integer, 40);
    EXPECT_EQ(control->label->GetLabel(), "q40");
    // A 0 to 100 range gets no automatic ticks, while the 0 to 18 and 0 to 20 ranges below do.
    EXPECT_FALSE(control->slider->HasFlag(wxSL_AUTOTICKS));
}

TEST_F(SpinSliderTest, SmallRangesShowTicks) {
    for (long long maximum : {18LL, 20LL})
        EXPECT_TRUE(AddInteger(4, 0, maximum)->slider->HasFlag(wxSL_AUTOTICKS)) << maximum;
}

TEST_F(SpinSliderTest, RefreshLabelAfterDirectSetPostsNothing) {
    qmSpinSlider* control = AddInteger(40, 0, 100);
    Settle();
    target.entries.clear();
    // Changing the field and both parts directly bypasses the setters; RefreshLabel then brings
    // the label to q75 without posting anything.
    control->intValue = 75;
    control->slider->SetValue(75);
    control->spin->SetValue(75);
    control->RefreshLabel();
    Settle();
    EXPECT_EQ(control->label->GetLabel(), "q75");
    EXPECT_TRUE(target.entries.empty());
}

// Real pointer: one click on the spin box's "+" arrow is one user action and one notification,
// though GTK reports it both as new text and as a new value.
TEST_F(SpinSliderTest, OneArrowClickPostsOneNotification) {
    qmSpinSlider* control = AddInteger(40, 0, 100);
    Settle();
    target.entries.clear();
    const wxRect box = control->spin->GetScreenRect();
    wxUIActionSimulator sim;
    // The click lands eight pixels inside the box's right edge at mid height. PumpUntil waits for
    // the step to 41 before entries are counted.
    ASSERT_TRUE(tvx::test::MovePointerOnto(*control->spin,
                                           wxPoint(box.GetRight() - 8, box.y + box.height / 2)));
    sim.MouseClick();
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return control->intValue == 41; }));
    Settle();
    ASSERT_EQ(target.entries.size(), 1u);
    EXPECT_EQ(target.entries[0].integer, 41);
    EXPECT_EQ(control->slider->GetValue(), 41);
    EXPECT_EQ(control->label->GetLabel(), "q41");
}

TEST_F(SpinSliderTest, RealArrowClickPostsOneNotification) {
    qmSpinSlider* control = AddReal(4.0, 0.01, 900);
    Settle();
    target.entries.clear();
    const wxRect box = control->spinDouble->GetScreenRect();
    wxUIActionSimulator sim;
    ASSERT_TRUE(tvx::test::MovePointerOnto(*control->spinDouble,
                                           wxPoint(box.GetRight() - 8, box.y + box.height / 2)));
    sim.MouseClick();
    // The double spin steps by its increment of 1, so 4.0 becomes exactly 5.0, which keeps the ==
    // wait reliable.
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return control->realValue == 5.0; }));
    Settle();
    ASSERT_EQ(target.entries.size(), 1u);
    EXPECT_DOUBLE_EQ(target.entries[0].real, 5.0);
    EXPECT_EQ(control->slider->GetValue(), control->ValueToSliderPos(5.0));
}

// Real keys typed into the spin box's text field.
struct TypedCase {
    const char* name;
    bool real;
    const char* text;
    double value;
    int sliderPos;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinSliderTypingTest : public SpinSliderTest,
                             public testing::WithParamInterface<TypedCase> {};

TEST_P(SpinSliderTypingTest, ReadsNumberAtStartOfText) {
    const TypedCase& c = GetParam();
    qmSpinSlider* control = c.real ? AddReal(4.0, 0.01, 900) : AddInteger(40, 0, 100);
    Settle();
    wxWindow* box = c.real ? static_cast<wxWindow*>(control->spinDouble)
                           : static_cast<wxWindow*>(control->spin);
    box->SetFocus();
    tvx::test::Pump(50);
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Text(c.text);
    tvx::test::Pump(100);
    target.entries.clear();
    Settle();
    if (c.real) {
        EXPECT_DOUBLE_EQ(control->realValue, c.value);
    } else {
        EXPECT_EQ(control->intValue, static_cast<long long>(c.value));
    }
    EXPECT_EQ(control->slider->GetValue(), c.sliderPos);
    if (c.real && c.value < 0) {
        EXPECT_EQ(control->label->GetLabel(), "=10.0 MB"); // the clamped minimum, 0.01
    }
}

// abc fails to parse, so realValue keeps -1 while the slider shows position 0 and the label shows
// the clamped minimum. The integer text x reads as 1 and 12x as 12, and the slider follows both.
INSTANTIATE_TEST_SUITE_P(Cases, SpinSliderTypingTest,
                         testing::Values(TypedCase{"real_letters", true, "abc", -1, 0},
                                         TypedCase{"integer_trailing_letter", false, "12x", 12, 12},
                                         TypedCase{"integer_letter_only", false, "x", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinSliderTest, EnterInRealSpinNotifies) {
    qmSpinSlider* control = AddReal(4.0, 0.01, 900);
    Settle();
    control->spinDouble->SetFocus();
    tvx::test::Pump(50);
    target.entries.clear();
    wxUIActionSimulator sim;
    // Enter with unchanged text still notifies, carrying the current 4.0.
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return !target.entries.empty(); }));
    EXPECT_DOUBLE_EQ(target.entries[0].real, 4.0);
}

TEST_F(SpinSliderTest, HiddenSpinStillNotifiesOnSliderMoves) {
    qmSpinSlider* control = AddInteger(0, 0, 8, true);
    Settle();
    EXPECT_FALSE(control->spin->IsShown());
    target.entries.clear();
    const wxRect track = control->slider->GetScreenRect();
    wxUIActionSimulator sim;
    // Range 0 to 8 with the spin hidden: a click 15 pixels inside the track's right end must raise
    // the value and notify through the slider alone.
    ASSERT_TRUE(tvx::test::MovePointerOnto(
        *control->slider, wxPoint(track.GetRight() - 15, track.y + track.height / 2)));
    sim.MouseClick();
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return !target.entries.empty(); }));
    EXPECT_GT(control->intValue, 0);
    EXPECT_EQ(target.entries.back().integer, control->intValue);
}

TEST_F(SpinSliderTest, PartsCrossingsReachTheWholeControl) {
    qmSpinSlider* control = AddInteger(40, 0, 100);
    Settle();
    int enters = 0;
    // Skip lets any other handlers of the event still run.
    control->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent& e) {
        ++enters;
        e.Skip();
    });
    wxUIActionSimulator sim;
    // Parking the pointer outside the frame first makes the next move a real crossing into the
    // slider.
    sim.MouseMove(frame->GetScreenRect().GetBottomRight() + wxPoint(50, 50));
    tvx::test::Pump(50);
    const wxRect track = control->slider->GetScreenRect();
    sim.MouseMove(track.x + track.width / 2, track.y + track.height / 2);
    // The enter comes from the slider, a child part, yet must reach the handler bound on the
    // control itself.
    EXPECT_TRUE(tvx::test::PumpUntil([&] { return enters > 0; }));
}

} // namespace

namespace {

// A formatter whose longest text comes at one value only, far from where the control starts.
void LongAtTheTop(int value, wxString& out) {
    // 300 is the control's maximum below, so the long text appears only once the value reaches the
    // top.
    out = value == 300 ? wxString(" Frames (Long), and a few words more") : wxString(" (Auto)");
}

TEST_F(SpinSliderTest, LabelHoldsTheWidestTextItsFormatterWrites) {
    // The given width is far too small for the longest text: the label still takes that
    // text's room from the start, so moving the slider never cuts it.
    auto* control = new qmSpinSlider(panel, host.get(), 502, &target, "Frames", 0LL, 0LL, 300LL,
                                     LongAtTheTop, 40, false);
    Place(control);
    // Read before the value moves to 300, so the width after the change can be compared with the
    // room the label took at the start.
    const int startWidth = control->label->GetSize().x;
    control->SetIntValue(300);
    control->Layout();
    Settle();
    EXPECT_GE(control->label->GetMinSize().x, control->label->GetBestSize().x);
    EXPECT_GE(control->label->GetSize().x, control->label->GetBestSize().x);
    EXPECT_EQ(control->label->GetSize().x, startWidth) << "the label's room changed with its text";

    // A given width wider than every text stays the floor.
    auto* wide =
        new qmSpinSlider(panel, host.get(), 503, &target, "%", 5LL, 0LL, 8LL, nullptr, 400, false);
    Place(wide);
    // With no formatter and a width of 400, the minimum width is exactly that given 400.
    EXPECT_EQ(wide->label->GetMinSize().x, 400);
}

} // namespace
