/*
 * Builds a test dialog on the ovPopup shell in a fixed order: tab records, then
 * CreateShellControls, then the contents of the encoding and settings pages, the help panel with
 * its separator, and FinishShellLayout last. The constructor adds all four pages and the help
 * column to pageRowSizer. Slider, double-spin and radio events are appended to vectors and then
 * skipped on to other handlers. The shell's virtual callbacks for closing, hover help and page
 * changes append to public fields, so tests read every result straight off the object.
 */
#pragma once

#include "tests/shared/TestHost.h"
#include "ui/about/ovsHostDialog.h"
#include "ui/controls/qmLinePanel.h"
#include "ui/controls/qmSpinSlider.h"
#include "ui/controls/qmTabs.h"
#include "ui/shell/ovPopup.h"

#include <utility>
#include <vector>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

namespace tvx::test::dialog {

// A small settings dialog on the shell, built the way the real one is: tab records, shell
// controls, pages with themed controls bound for hover help, a help panel with its separator,
// then the shell's layout. It records what the shell tells it.
class TestShellDialog : public ovPopup {
public:
    // The parent is null, so the dialog is top-level and resizable. firstPage is stored in
    // initialPage before any shell control is created.
    explicit TestShellDialog(tvxHost* hostObject, int firstPage = 0)
        : ovPopup(nullptr, "Tessavox 1.12.2 for Desktop", wxDefaultPosition, wxDefaultSize,
                  hostObject, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
        // One title and enabled flag per tab, and all four tabs are enabled.
        static const std::pair<const char*, bool> kTabs[] = {
            {"Encoding", true}, {"Settings", true}, {"User Guide", true}, {"About Tessavox", true}};
        initialPage = firstPage;
        // The loop copies exactly four records, so tabs and kTabs must each keep at least four
        // entries.
        for (int i = 0; i < 4; ++i) {
            tabs[i].title = kTabs[i].first;
            tabs[i].enabled = kTabs[i].second;
        }
        // The pages used as parents below, such as encodingPage and settingsPage, are used only
        // after this call.
        CreateShellControls();

        auto* encoding = new wxBoxSizer(wxVERTICAL);
        checkBox = new wxCheckBox(encodingPage, 1062, "Write log");
        choice = new wxChoice(encodingPage, 1020);
        choice->Append("High");
        choice->Append("Main");
        choice->SetSelection(0);
        radio = new wxRadioButton(encodingPage, 1002, "Quality", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
        otherRadio = new wxRadioButton(encodingPage, 1003, "Bitrate");
        // This is the integer slider: it starts at 40 in the range 0 to 100 with a "%" unit, and
        // its values are given as long long, unlike realSlider's doubles.
        integerSlider = new qmSpinSlider(encodingPage, host, 1010, this, "%", 40LL, 0LL, 100LL,
                                         nullptr, 0, false);
        // The real slider runs from 0.01 to 900 and starts at 4. Its formatter writes three
        // decimals, so 4.0 is shown as "=4.000 Mbps".
        realSlider = new qmSpinSlider(
            encodingPage, host, 1011, this, "Mbps", 4.0, 0.01, 900.0,
            [](double v, wxString& out) { out = wxString::Format("=%.3f Mbps", v); });
        // Every control is themed, bound for hover help and stacked with a 4 px border, in this
        // order.
        for (wxWindow* control : std::initializer_list<wxWindow*>{
                 checkBox, choice, radio, otherRadio, integerSlider, realSlider}) {
            host->ApplyThemeToControl(control);
            BindHoverHelp(control);
            encoding->Add(control, 0, wxEXPAND | wxALL, 4);
        }
        // The inner slider of realSlider gets its own hover binding; the loop bound only the outer
        // control.
        BindHoverHelp(realSlider->slider);
        encodingPage->SetSizer(encoding);

        auto* settings = new wxBoxSizer(wxVERTICAL);
        settings->Add(new wxCheckBox(settingsPage, 1063, "Open folder at the end"), 0, wxALL, 4);
        settingsPage->SetSizer(settings);

        // The help panel is a child of mainPanel, not of a page, so it stays beside whichever page
        // is shown, at an initial 220 by 100 px.
        helpPanel = new wxPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxSize(220, 100));
        host->ApplyThemeToControl(helpPanel);
        helpSeparator = new qmLinePanel(mainPanel, nullptr, host->GetThemeColour(4), false, false);

        // The four pages take stretch 1. The separator, with 8 px on each side, and the help panel
        // keep their own width at the right end of the row.
        pageRowSizer->Add(encodingPage, 1, wxEXPAND, 0);
        pageRowSizer->Add(settingsPage, 1, wxEXPAND, 0);
        pageRowSizer->Add(guidePage, 1, wxEXPAND, 0);
        pageRowSizer->Add(aboutPage, 1, wxEXPAND, 0);
        pageRowSizer->Add(helpSeparator, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        pageRowSizer->Add(helpPanel, 0, wxEXPAND, 0);

        // Slider events record their id and integer value. Skip lets the shell's own handlers
        // still receive the event.
        Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) {
            notifications.push_back({e.GetId(), e.GetInt(), 0.0});
            e.Skip();
        });
        // Double-spin events record only the real value, leaving the integer at 0.
        Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent& e) {
            notifications.push_back({e.GetId(), 0, e.GetValue()});
            e.Skip();
        });
        // Radio events go to their own vector, so notifications holds only value changes.
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
            radioEvents.push_back({e.GetId(), e.GetInt(), 0.0});
            e.Skip();
        });

        // Layout runs once every page and the help column are in the row.
        FinishShellLayout(true);
    }

    // Each call is kept in order as a (closing, accepted) pair.
    void OnDialogClosing(bool closing, bool accepted) override {
        closings.emplace_back(closing, accepted);
    }
    void OnHoverHelp(wxMouseEvent&) override { ++hoverEvents; }
    void OnPageChanged(bool byUser) override { pageChanges.push_back(byUser); }

    // Only one value field is filled: integer for slider events, real for double-spin events. The
    // other stays 0.
    struct Notification {
        int id;
        long integer;
        double real;
    };

    wxCheckBox* checkBox = nullptr;
    wxChoice* choice = nullptr;
    wxRadioButton* radio = nullptr;
    wxRadioButton* otherRadio = nullptr;
    qmSpinSlider* integerSlider = nullptr;
    qmSpinSlider* realSlider = nullptr;
    // These records are filled only by the overrides and handlers above and are never cleared, so
    // they hold everything since construction.
    std::vector<std::pair<bool, bool>> closings;
    std::vector<bool> pageChanges;
    std::vector<Notification> notifications;
    std::vector<Notification> radioEvents;
    int hoverEvents = 0;
};

} // namespace tvx::test::dialog
