// The help panel beside the pages: the help text of the control under the pointer, else the
// page's own text, with a notice when the encoder executable is missing or found.

#include "core/host/tvxHost.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/TestFFmpeg.h"
#include "ui/controls/qmLinePanel.h"
#include "ui/dialog/DialogControlIds.h"
#include "ui/dialog/DialogGeometry.h"
#include "ui/dialog/HelpTexts.h"
#include "ui/dialog/MyDialog.h"

#include <mutex>
#include <wx/richtext/richtextctrl.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>

void MyDialog::BuildHelpPanel() {
    helpPanel = new wxPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    host->ApplyThemeToControl(helpPanel);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);

    helpText = new wxRichTextCtrl(
        helpPanel, tvx::kIdHelpText, " \n ", wxDefaultPosition, wxDefaultSize,
        wxRE_MULTILINE | wxRE_READONLY | wxTE_AUTO_URL | wxBORDER_NONE, wxDefaultValidator, "text");
    helpText->SetBackgroundColour(host->GetThemeColour(ovsHost::kBackgroundColour));
    // A long help text (a larger font, a small screen) scrolls; one that fits shows no bar.
    // The text wraps, so it never needs a horizontal one.
    helpText->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);

    const int height = tvx::HelpTextHeight(wxSystemSettings::GetMetric(wxSYS_SCREEN_Y),
                                           helpText->GetFont().GetPixelSize().y);
    helpText->SetSize(wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, height, wxSIZE_USE_EXISTING);
    helpText->SetMargins(0, 0);
    BindHoverHelp(helpText);
    shownHelpId = kNoHelpShown;

    sizer->Add(helpText, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 16);
    helpPanel->SetSizer(sizer);

    helpSeparator = new qmLinePanel(mainPanel, pageRowSizer,
                                    host->GetThemeColour(ovsHost::kAccentColour), false, true);
    pageRowSizer->Add(helpPanel, 3, wxEXPAND | wxALL, 0);
    FollowSettingChanges();
}

void MyDialog::FollowSettingChanges() {
    // The pointer may rest where it was when a setting changes (a wheel turned over the codec
    // choice, a key pressed), so no hover rewrites the panel: every change does.
    const auto changed = [this](wxCommandEvent& event) {
        event.Skip();
        if (helpRewritePending)
            return;
        helpRewritePending = true;
        // After the handlers of the change, which may change further controls.
        CallAfter([this] {
            helpRewritePending = false;
            RewriteShownHelp();
        });
    };
    // On the controls themselves: their own handlers keep their events from the dialog. Bound
    // last, this runs first and passes the event on to them.
    for (wxWindow* control : encodingPage->GetChildren()) {
        if (dynamic_cast<wxChoice*>(control) != nullptr)
            control->Bind(wxEVT_CHOICE, changed);
        else if (dynamic_cast<wxRadioButton*>(control) != nullptr)
            control->Bind(wxEVT_RADIOBUTTON, changed);
        else if (dynamic_cast<wxCheckBox*>(control) != nullptr)
            control->Bind(wxEVT_CHECKBOX, changed);
    }
    // The slider controls tell the dialog of their changes with events of id 0.
    Bind(wxEVT_SLIDER, changed);
    Bind(wxEVT_SPINCTRLDOUBLE, [changed](wxSpinDoubleEvent& event) { changed(event); });
}

void MyDialog::RewriteShownHelp() {
    // The Settings page's texts depend on no setting of the Encoding page.
    if (currentPage != kPageEncoding || shownHelpId == kNoHelpShown)
        return;
    ReadDialogToParams();
    WriteControlHelpOrPageText(shownHelpId);
}

bool MyDialog::WriteControlHelpOrPageText(int id) {
    const tvx::HelpTextFacts facts{tradeoffMode, workingSettings->codecKind,
                                   host->isPremiereFamily};
    if (const std::optional<wxString> text = tvx::HelpTextFor(id, facts)) {
        WriteHelp(*text, false);
        return true;
    }
    WritePageText();
    return false;
}

bool MyDialog::PointerOnHelpPanel() const {
    return helpPanel != nullptr && helpPanel->IsShownOnScreen() &&
           helpPanel->GetScreenRect().Contains(wxGetMousePosition());
}

void MyDialog::OnHoverHelp(wxMouseEvent&) {
    RefreshHelp(true, -1);
}

void MyDialog::OnPageChanged(bool byUser) {
    if (byUser)
        lastControlHelpId = kNoHelpShown;
    hoverCount = 0;
    if (currentPage == kPageEncoding)
        CollectHoverRects(encodingPage);
    else if (currentPage == kPageSettings)
        CollectHoverRects(settingsPage);
    if (byUser)
        RefreshHelp(true, currentPage);
}

void MyDialog::CollectHoverRects(wxWindow* pagePanel) {
    // A page that is not on the screen (the dialog is still being built, or another page shows)
    // has no rectangles to point at.
    if (pagePanel == nullptr || !pagePanel->IsShownOnScreen())
        return;
    if (hoverCount < 0)
        hoverCount = 0;
    // Direct children only: a slider control counts once, with its own id; separator lines and
    // other windows without an id of their own (not positive) never count. A control scrolled
    // out of the page's view is not under the pointer, whatever lies there instead; of one
    // partly scrolled out only what shows counts (the page's margin and the help panel may lie
    // where the rest of it would be).
    const wxRect view = pagePanel->GetScreenRect();
    for (wxWindow* child : pagePanel->GetChildren()) {
        if (!child->IsShown() || child->GetId() <= 0 || !view.Intersects(child->GetScreenRect()))
            continue;
        if (hoverCount >= static_cast<int>(hoverRects.size()))
            break;
        const wxRect shown = child->GetScreenRect().Intersect(view);
        const wxPoint at = ScreenToClient(shown.GetPosition());
        hoverRects[static_cast<size_t>(hoverCount++)] =
            tvx::HoverRect{at.x, at.y, shown.GetWidth(), shown.GetHeight(), child->GetId()};
    }
}

void MyDialog::RefreshHelp(bool fromHover, int page) {
    int id = tvx::kHoverNoMap;
    if (fromHover) {
        // The rows shown may have changed since the map was made.
        OnPageChanged(false);
        const wxPoint mouse = ScreenToClient(wxGetMousePosition());
        if (page < 0 && lastControlHelpId != kNoHelpShown && PointerOnHelpPanel())
            id = lastControlHelpId;
        else if (hoverCount > 0)
            id = tvx::PickHoverId(hoverRects.data(), hoverCount, mouse.x, mouse.y);
    }

    if (id != shownHelpId) {
        shownHelpId = id;
        if (page >= 0)
            WritePageText();
        else if (WriteControlHelpOrPageText(id))
            lastControlHelpId = id;
        return;
    }
    // The same control again: nothing to rewrite, unless the page text is wanted.
    if (id == tvx::kHoverNearNoControl || page >= 0)
        WritePageText();
}

void MyDialog::WritePageText() {
    wxString text;
    switch (currentPage) {
    case kPageEncoding:
        ReadDialogToParams();
        text = tvx::kEncodingPageText;
        break;
    case kPageSettings:
        text = tvx::kSettingsPageText;
        break;
    default:
        break;
    }
    WriteHelp(text, currentPage == kPageEncoding || currentPage == kPageSettings);
}

void MyDialog::WriteHelp(const wxString& text, bool withNotice) {
    helpText->Clear();
    helpText->Freeze();

    wxString shown = text;
    if (currentPage == kPageEncoding) {
        const wxCodecInfo& info = *workingSettings;
        shown = tvx::SettingsSummaryText(info.summary, info.audioDescription, info.isH264,
                                         info.reimportSafe) +
                text;
    }
    helpText->BeginTextColour(host->GetThemeColour(ovsHost::kTextColour));
    helpText->WriteText(shown);
    helpText->EndTextColour();

    if (withNotice) {
        std::lock_guard lock(probe->probeMutex);
        const bool found = probe->lastResult && probe->versionOk;
        if (!found) {
            helpText->BeginTextColour(missingColour);
            helpText->WriteText(tvx::EncoderMissingNotice(probe->pluginFolder, probe->resultText));
            helpText->EndTextColour();
        } else if (currentPage == kPageSettings) {
            helpText->BeginTextColour(foundColour);
            helpText->WriteText(tvx::kEncoderFoundLead);
            helpText->BeginBold();
            helpText->WriteText(probe->locationText);
            helpText->EndBold();
            helpText->WriteText(tvx::EncoderFoundTail(probe->resultText));
            helpText->EndTextColour();
        }
    }

    helpText->Thaw();
}
