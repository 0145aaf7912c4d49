/*
 * Drives the host object's window helpers against real toolkit windows: it sizes a popup from its
 * sizer's minimum, then applies theme colours to a single control and to a panel's children. The
 * fixture skips both tests when there is no display.
 */
#include "ToolkitFixture.h"
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

using tvx::test::host_object::ToolkitRun;

TEST_F(ToolkitRun, FitPopupToSizerSetsMinimumAndSize) {
    tvxHost host(kHostPremierePro, false);
    wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, "Fit");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(1000, 700);
    dialog->SetSizer(sizer);
    dialog->SetPosition(wxPoint(10, 20));
    // Without the resize flag only the minimum changes. The sizer's 1000 x 700 plus the 32-pixel
    // margin gives 1032 x 732, and the width is then capped at 1024.
    host.FitPopupToSizer(dialog, sizer, false);
    EXPECT_EQ(dialog->GetMinSize(), wxSize(1024, 732));
    host.FitPopupToSizer(dialog, sizer, true);
    EXPECT_EQ(dialog->GetSize(), wxSize(1024, 732));
    // Resizing must leave the window where it was placed.
    EXPECT_EQ(dialog->GetPosition(), wxPoint(10, 20));
    // A null dialog must be accepted without a crash.
    host.FitPopupToSizer(nullptr, sizer, true);
    dialog->Destroy();
}

TEST_F(ToolkitRun, ThemeColoursControlsAndCompoundChildren) {
    tvxHost host(kHostAfterEffects, false);
    wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, "Theme");
    auto* label = new wxStaticText(dialog, wxID_ANY, "label");
    host.ApplyThemeToControl(label);
    EXPECT_EQ(label->GetBackgroundColour(), host.GetThemeColour(0));
    EXPECT_EQ(label->GetForegroundColour(), host.GetThemeColour(1));

    auto* compound = new wxPanel(dialog);
    auto* spin = new wxSpinCtrl(compound);
    auto* text = new wxStaticText(compound, wxID_ANY, "value");
    // With the theme switched off, the compound pass must still set each child's foreground but
    // leave its own background.
    host.themed = false;
    const wxColour spinBackground = spin->GetBackgroundColour();
    host.ApplyThemeToCompound(compound);
    EXPECT_EQ(spin->GetForegroundColour(), host.GetThemeColour(1));
    EXPECT_EQ(text->GetForegroundColour(), host.GetThemeColour(1));
    EXPECT_EQ(spin->GetBackgroundColour(), spinBackground) << "unthemed: background stays";
    dialog->Destroy();
}

} // namespace
