#include "ui/shell/ovPopup.h"

#include "core/host/tvxHost.h"
#include "core/util/OpenWebAddress.h"
#include "ui/about/ovsHostDialog.h"
#include "ui/controls/qmLinePanel.h"
#include "ui/controls/qmTabs.h"
#include "ui/shell/DialogEndCodes.h"
#include "ui/shell/FocusLossWatch.h"
#include "ui/shell/MakerLinks.h"
#include "ui/shell/PageBody.h"
#include "ui/shell/PageRowSizer.h"
#include "ui/shell/PopupPlacement.h"
#include "ui/shell/ShellMetrics.h"
#include "ui/update/MyThread.h"
#include "ui/update/UpdateCheckEvent.h"

#include <algorithm>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/time.h>

namespace {

constexpr int kOkButtonId = 2;
constexpr int kCancelButtonId = 3;
constexpr int kMainPanelId = 1;
constexpr int kExitCommandId = 5006;
// How long after showing the window manager's placement is still checked.
constexpr long kSettlingMs = 1500;
// How long a window manager may take to show the window at its size before the dialog stops
// waiting for it, and how often the window is looked at meanwhile.
constexpr long kPlacementBoundMs = 5000;
constexpr int kPlacementLookMs = 50;

void ApplyButtonLook(tvxHost* host, wxButton* button, tvx::ButtonLook look) {
    const tvx::ButtonColours colours =
        tvx::ThemedButtonColours(button->GetId() == kOkButtonId, look);
    button->SetBackgroundColour(host->GetThemeColour(colours.background));
    button->SetForegroundColour(host->GetThemeColour(colours.text));
}

void RemoveBorder(wxWindow* window) {
    window->SetWindowStyleFlag((window->GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
}

wxGenericHyperlinkCtrl* MakeLink(wxWindow* parent, const wxString& label, const wxString& url) {
    auto* link = new wxGenericHyperlinkCtrl(parent, wxID_ANY, label, url);
    const wxColour white(255, 255, 255);
    link->SetForegroundColour(white);
    link->SetNormalColour(white);
    link->SetHoverColour(white);
    link->SetVisitedColour(white);
    // Every address leaves through the product's one opener, not the toolkit's own launcher.
    link->Bind(wxEVT_HYPERLINK,
               [](wxHyperlinkEvent& event) { OpenWebAddress(event.GetURL().utf8_string()); });
    return link;
}

} // namespace

wxBEGIN_EVENT_TABLE(ovPopup, wxDialog) EVT_CLOSE(ovPopup::OnCloseWindow)
    EVT_MENU(kExitCommandId, ovPopup::OnExitCommand) wxEND_EVENT_TABLE()

        ovPopup::ovPopup(wxWindow* parent, const wxString& title, const wxPoint& pos,
                         const wxSize& size, tvxHost* hostObject, long style)
    : wxDialog(parent, wxID_ANY, title, pos, size, style, "dialog"), host(hostObject) {
    // Both end here on purpose: the toolkit's default handling of them does not run.
    Bind(wxEVT_ACTIVATE, [](wxActivateEvent&) {});
    Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
    // Esc is the shell's own key (OnShellKeyDown); the toolkit must not turn it into a click on
    // a cancel or OK button of its choosing first.
    SetEscapeId(wxID_NONE);
}

ovPopup::~ovPopup() {
    // A dialog destroyed without a close path (never shown) still stops its download, and no
    // thread may outlive the dialog it was started for.
    DownloadThreadClose();
    JoinAbandonedThreads();
}

void ovPopup::OnDialogClosing(bool, bool) {}
void ovPopup::OnHoverHelp(wxMouseEvent&) {}
void ovPopup::OnUpdateAvailable(int) {}
void ovPopup::OnPageChanged(bool) {}

int ovPopup::ShowModal() {
    closeStarted = false;
    return wxDialog::ShowModal();
}

void ovPopup::CreateShellControls() {
    host->themed = true;
    const wxColour face = host->GetThemeColour(ovsHost::kButtonFaceColour);
    host->SetThemeColour(ovsHost::kPressedTabTextColour, face.Red(), face.Green(), face.Blue());

    if (updateCheckEnabled) {
        Bind(UpdateCheckEvent, &ovPopup::OnUpdateCheckDone, this);
        StartUpdateCheck();
    }

    auto* probe = new wxStaticText(this, wxID_ANY, "Salut");
    host->uiScale = tvx::UiScaleForFontPixelHeight(probe->GetFont().GetPixelSize().y);
    probe->Destroy();

    mainPanel = new wxPanel(this, kMainPanelId, wxDefaultPosition, wxDefaultSize, 0);
    host->ApplyThemeToControl(this);
    host->ApplyThemeToControl(mainPanel);
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(mainPanel, 1, wxEXPAND, 0);
    SetSizer(dialogSizer);

    // Its web view is made when the page is first shown: most dialogs never show it.
    guidePage = new wxPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    guidePage->SetSizer(new wxBoxSizer(wxVERTICAL));

    encodingPage = tvx::MakePageBody(mainPanel);
    settingsPage = tvx::MakePageBody(mainPanel);
    host->ApplyThemeToControl(encodingPage);
    host->ApplyThemeToControl(settingsPage);
    aboutPage = new ovsHostDialog(host, mainPanel, 0, wxID_ANY);

    mainColumnSizer = new wxBoxSizer(wxVERTICAL);
    pageRowSizer = new tvx::PageRowSizer;

    // BindHoverHelp covers the main panel's motion as well; binding motion a second time would
    // run the hover help twice for every pointer move.
    BindHoverHelp(mainPanel);
    Bind(wxEVT_RADIOBUTTON, &ovPopup::OnTabSelected, this);
    currentPage = 0;

    tabStrip = new qmTabs(mainPanel, host, this, tabs, 4, 8, tabInnerMarginFactor, initialPage);

    shellFont = GetFont().Bold();
    barHeight = tvx::BarHeightForFontPixelHeight(shellFont.GetPixelSize().y);
    barSize = wxSize(wxDefaultCoord, barHeight);

    bottomRowSizer = new wxBoxSizer(wxHORIZONTAL);
    bottomRowSizer->Add(MakeLink(mainPanel, tvx::kMakerSiteLabel, tvx::kMakerSiteUrl), 0,
                        wxLEFT | wxTOP | wxBOTTOM, 12);
    bottomRowSizer->AddSpacer(16);
    bottomRowSizer->Add(
        MakeLink(mainPanel, "Send us your feedback!", wxString::FromUTF8(host->contactUrl)), 0,
        wxLEFT | wxTOP | wxBOTTOM, 12);
    bottomRowSizer->AddStretchSpacer(1);

    cancelButton = new wxButton(mainPanel, kCancelButtonId, "Cancel");
    okButton = new wxButton(mainPanel, kOkButtonId, "OK");
    for (wxButton* button : {cancelButton, okButton}) {
        button->SetFont(shellFont);
        button->SetMinSize(barSize);
        BindHoverHelp(button);
        StyleThemedButton(button);
    }
    Bind(wxEVT_BUTTON, &ovPopup::OnCancelButton, this, kCancelButtonId);
    Bind(wxEVT_BUTTON, &ovPopup::OnOkButton, this, kOkButtonId);
    bottomRowSizer->Add(okButton, 1, wxEXPAND | wxALL, 6);
    bottomRowSizer->Add(cancelButton, 1, wxEXPAND | wxALL, 6);
    bottomRowSizer->SetMinSize(barSize);
}

void ovPopup::FinishShellLayout(bool noSavedSize) {
    mainColumnSizer->Add(tabStrip, 0, wxEXPAND, 0);
    mainColumnSizer->Add(pageRowSizer, 1, wxEXPAND | wxLEFT | wxRIGHT, tvx::kPageRowBorder);
    new qmLinePanel(mainPanel, mainColumnSizer, host->GetThemeColour(ovsHost::kAccentColour), true,
                    true);
    mainColumnSizer->AddSpacer(8);
    mainColumnSizer->Add(bottomRowSizer, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    mainColumnSizer->AddSpacer(8);
    mainPanel->SetSizer(mainColumnSizer);
    mainPanel->Layout();
    Layout();
    Refresh();
    tabStrip->RedrawTabs(true);

    // The page bodies scroll, so their own best size says nothing: their content is measured.
    // Each keeps its content's width, so that only a screen too small for it makes it scroll.
    const wxSize encodingContent = tvx::PageContentMinimum(encodingPage);
    const wxSize settingsContent = tvx::PageContentMinimum(settingsPage);
    encodingPage->SetMinSize(wxSize(encodingContent.x, wxDefaultCoord));
    settingsPage->SetMinSize(wxSize(settingsContent.x, wxDefaultCoord));
    int widestRow = 0;
    ShowPage(kPageEncoding);
    tallestPageHeight = encodingContent.y;
    widestRow = std::max(widestRow, pageRowSizer->GetMinSize().x);
    ShowPage(kPageSettings);
    tallestPageHeight = std::max(tallestPageHeight, settingsContent.y);
    widestRow = std::max(widestRow, pageRowSizer->GetMinSize().x);
    ShowPage(kPageAbout);
    tallestPageHeight = std::max(tallestPageHeight, aboutPage->GetBestSize().y);
    widestRow = std::max(widestRow, pageRowSizer->GetMinSize().x);
    tallestPageHeight += host->extraDialogHeight;
    // The designed width holds the row's borders and the dialog's frame; a page or a help panel
    // that needs more (a larger font) widens the row.
    const int designedRow =
        tvx::kPopupDesignWidth - tvx::kPopupFrameMargin - 2 * tvx::kPageRowBorder;
    pageRowSizer->SetMinSize(wxSize(std::max(designedRow, widestRow), tallestPageHeight + 24));

    const wxRect area = ScreenClientArea();
    FitMinimumsInto(area);

    ShowPage(initialPage);
    const tvx::PopupPlacement placement =
        tvx::PlacePopup(mainColumnSizer->GetMinSize(), GetSize(), noSavedSize, area);
    SetMinSize(placement.minSize);
    Resize(wxRect(placement.position, placement.size));
    Layout();
    layoutFinished = true;
    PageContentChanged(CurrentPageBody());
    Refresh();

    BindShellKeys();
    // A window manager places the window and adds its frame after it is mapped, in moves and
    // resizes of its own: until the window has been seen centred at its real size, each of them
    // is answered by centring it again, and for a moment after that each is checked against the
    // screen. Later moves are the user's, who may put the window where they like.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown()) {
            settlingUntil = wxGetLocalTimeMillis() + kSettlingMs;
            awaitingPlacement = true;
            placementMoves = 0;
            placementDeadline = wxGetLocalTimeMillis() + kPlacementBoundMs;
            placementTimer.Start(kPlacementLookMs);
            CallAfter(&ovPopup::SettleOnScreen);
        }
        event.Skip();
    });
    const auto settle = [this](wxEvent& event) {
        if (awaitingPlacement || wxGetLocalTimeMillis() < settlingUntil)
            CallAfter(&ovPopup::SettleOnScreen);
        event.Skip();
    };
    placementTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { SettleOnScreen(); }, placementTimer.GetId());
    Bind(wxEVT_MOVE, settle);
    Bind(wxEVT_SIZE, settle);
}

void ovPopup::ShowPage(int page) {
    if (page >= 0)
        currentPage = page;
    const bool guideShown = currentPage == kPageGuide;
    ShowGuide(guideShown);
    encodingPage->Show(currentPage == kPageEncoding);
    settingsPage->Show(currentPage == kPageSettings);
    aboutPage->Show(currentPage == kPageAbout);
    if (helpSeparator != nullptr) {
        const bool withHelp = currentPage != kPageGuide && currentPage != kPageAbout;
        helpSeparator->Show(withHelp);
        if (helpPanel != nullptr)
            helpPanel->Show(withHelp);
    }
    mainPanel->Layout();
    if (guideShown)
        guidePage->Layout();
    PageContentChanged(CurrentPageBody());
    mainPanel->Refresh();
    OnPageChanged(false);
}

void ovPopup::OnTabSelected(wxCommandEvent& event) {
    // Radio buttons of the pages reach the dialog too; only the tab strip posts with id 0.
    if (event.GetId() != 0) {
        event.Skip();
        return;
    }
    currentPage = event.GetInt();
    ShowPage(-1);
    OnPageChanged(true);
}

void ovPopup::BindHoverHelp(wxWindow* window) {
    // The event always goes on: on GTK a crossing or motion event that a handler keeps never
    // reaches the native widget, and a button then ignores clicks, a slider cannot be dragged.
    const auto route = [this](wxMouseEvent& event) {
        OnHoverHelp(event);
        event.Skip();
    };
    window->Bind(wxEVT_ENTER_WINDOW, route);
    window->Bind(wxEVT_LEAVE_WINDOW, route);
    window->Bind(wxEVT_MOTION, route);
}

void ovPopup::StyleThemedButton(wxButton* button) {
    ApplyButtonLook(host, button, tvx::ButtonLook::Normal);
    RemoveBorder(button);
    button->Bind(wxEVT_ENTER_WINDOW, &ovPopup::OnThemedButtonEnter, this);
    button->Bind(wxEVT_LEAVE_WINDOW, &ovPopup::OnThemedButtonLeave, this);
    button->Bind(wxEVT_LEFT_DOWN, &ovPopup::OnThemedButtonDown, this);
}

void ovPopup::OnThemedButtonEnter(wxMouseEvent& event) {
    if (auto* button = wxDynamicCast(event.GetEventObject(), wxButton))
        ApplyButtonLook(host, button, tvx::ButtonLook::Hovered);
    event.Skip(); // GTK's button must see the pointer enter, or it ignores the click
}

void ovPopup::OnThemedButtonLeave(wxMouseEvent& event) {
    if (auto* button = wxDynamicCast(event.GetEventObject(), wxButton)) {
        ApplyButtonLook(host, button, tvx::ButtonLook::Normal);
        RemoveBorder(button);
    }
    event.Skip();
}

void ovPopup::OnThemedButtonDown(wxMouseEvent& event) {
    if (auto* button = wxDynamicCast(event.GetEventObject(), wxButton))
        ApplyButtonLook(host, button, tvx::ButtonLook::Pressed);
    event.Skip();
}

void ovPopup::BindShellKeys() {
    // The hook sees every key of the window before the control that has the keyboard does,
    // whichever control that is: those made later too (the guide's web view), and those whose
    // own key handling would keep the key.
    Bind(wxEVT_CHAR_HOOK, &ovPopup::OnShellKeyDown, this);
    // A key needs a control that has the keyboard: when the one that had it is hidden (by a
    // page switch, or a codec that hides its row), the dialog takes it back at once, before a
    // key that follows the click can be lost.
    focusLossWatch =
        std::make_unique<tvx::FocusLossWatch>(*this, [this] { KeepKeyboardInDialog(); });
}

void ovPopup::KeepKeyboardInDialog() {
    if (closeStarted || IsBeingDeleted() || !IsShown() || tabStrip == nullptr)
        return;
    // The tab strip is always on show, and keys there change nothing.
    tabStrip->SetFocus();
}

void ovPopup::CloseWith(bool closing, bool accepted, int endCode) {
    if (closeStarted)
        return;
    closeStarted = true;
    OnDialogClosing(closing, accepted);
    DownloadThreadClose();
    EndDialog(endCode);
}

void ovPopup::OnOkButton(wxCommandEvent&) {
    CloseWith(true, true, kCodecDialogOk);
}

void ovPopup::OnCancelButton(wxCommandEvent&) {
    CloseWith(true, false, kCodecDialogCancelled);
}

void ovPopup::OnShellKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (event.ShiftDown()) {
        Move(100, 100);
        return;
    }
    CloseWith(true, false, kCodecDialogCancelled);
}

void ovPopup::OnCloseWindow(wxCloseEvent&) {
    CloseWith(false, false, kCodecDialogCancelled);
}

void ovPopup::OnExitCommand(wxCommandEvent&) {
    Close(true);
}
