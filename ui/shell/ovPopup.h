#pragma once

#include "ui/controls/PopupTab.h"
#include "ui/shell/ShellPages.h"

#include <memory>
#include <vector>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/timer.h>

class MyThread;
class ovsHostDialog;
namespace tvx {
class FocusLossWatch;
}
class qmLinePanel;
class qmTabs;
class tvxHost;
class wxRichTextCtrl;
class wxWebView;
class wxWebViewEvent;

// The themed, modal dialog shell that the settings dialog is built on: host colours, the tab
// strip with the page titles, the page panels, the bottom row with two links and OK / Cancel,
// every way of closing with its end code (OK 5100, everything else 5101), the Esc key, the
// themed buttons and the routing of pointer movement to the derived dialog's hover help.
//
// The derived dialog calls, in this order: the constructor; CreateShellControls (after setting
// initialPage and the four tab records); FinishShellLayout (after building its pages into the
// page panels and the page row).
//
// While it is open the shell runs the daily update check on a download thread of its own;
// every close path stops it, and the destructor joins a thread that outlived the close.
class ovPopup : public wxDialog {
public:
    ovPopup(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
            tvxHost* host, long style);
    ~ovPopup() override;

    // Called once by every close path before the dialog ends: OK (true, true); Cancel and Esc
    // (true, false); close box, system close and the exit command (false, false).
    virtual void OnDialogClosing(bool closing, bool accepted);
    // Pointer entry, exit and motion over the windows passed to BindHoverHelp.
    virtual void OnHoverHelp(wxMouseEvent& event);
    // The update check found the latest published build (above 0); the settings dialog shows
    // its notice.
    virtual void OnUpdateAvailable(int latestBuild);
    // After every page change; byUser when a tab was clicked.
    virtual void OnPageChanged(bool byUser);

    void CreateShellControls();
    void FinishShellLayout(bool noSavedSize);
    // After rows of a page were shown or hidden: the page scrolls over its new content, and the
    // dialog grows within the screen where that shows the page whole.
    void PageContentChanged(wxScrolledWindow* page);
    // The scrolled body of the page shown, or null for the pages that have none.
    wxScrolledWindow* CurrentPageBody() const;
    // The client area (without panels and docks) of the display that holds the parent window,
    // else the pointer.
    wxRect ScreenClientArea() const;
    // Shows one page; -1 keeps the current page.
    void ShowPage(int page);
    // From showing until the window is where it stays (the window manager has placed it, and
    // the dialog centred it): its size and position are not final yet.
    bool IsBeingPlaced() const { return awaitingPlacement; }
    // The window's pointer entry, exit and motion reach OnHoverHelp, and still the window.
    void BindHoverHelp(wxWindow* window);
    void StyleThemedButton(wxButton* button);
    // Starts the update check's download unless one runs or the stamp is less than a day old.
    void StartUpdateCheck();
    // The download thread's result: the notice for a build above 0, then the thread goes.
    void OnUpdateCheckDone(wxCommandEvent& event);
    // Stops the update check's download; every close path calls it. Waits at most about 105 ms;
    // a thread still running then is cut off from the dialog and joined by the destructor.
    void DownloadThreadClose();

    int ShowModal() override;

    int initialPage = 0;
    PopupTab tabs[4];
    wxRichTextCtrl* helpText = nullptr;
    wxButton* cancelButton = nullptr;
    wxButton* okButton = nullptr;
    wxFont shellFont;
    float tabInnerMarginFactor = 0.75f;
    int barHeight = 0;
    wxSize barSize;
    int currentPage = 0;
    int tallestPageHeight = 0;
    wxPanel* mainPanel = nullptr;
    // The User Guide page: the derived dialog places it among the pages. Its web view is made
    // (and the web engine loaded) when the page is first shown; null before, or when none can be
    // made, and the page stays empty.
    wxPanel* guidePage = nullptr;
    wxWebView* webView = nullptr;
    // The page bodies scroll where the screen is too small for them; the bottom row stays.
    wxScrolledWindow* encodingPage = nullptr;
    wxScrolledWindow* settingsPage = nullptr;
    ovsHostDialog* aboutPage = nullptr;
    wxPanel* helpPanel = nullptr;
    qmTabs* tabStrip = nullptr;
    wxBoxSizer* pageRowSizer = nullptr;
    qmLinePanel* helpSeparator = nullptr;
    wxBoxSizer* bottomRowSizer = nullptr;
    wxBoxSizer* mainColumnSizer = nullptr;
    tvxHost* host = nullptr;

    bool updateCheckEnabled = true;
    bool updateCheckRunning = false;
    std::unique_ptr<MyThread> downloadThread;
    wxCriticalSection threadLock;

private:
    void OnTabSelected(wxCommandEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnShellKeyDown(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnExitCommand(wxCommandEvent& event);
    void OnThemedButtonEnter(wxMouseEvent& event);
    void OnThemedButtonLeave(wxMouseEvent& event);
    void OnThemedButtonDown(wxMouseEvent& event);
    void BindShellKeys();
    // Gives the keyboard back to the dialog when no control of it has it any more.
    void KeepKeyboardInDialog();
    void CloseWith(bool closing, bool accepted, int endCode);
    // Shows or hides the guide page; the first time it is shown, makes its web view.
    void ShowGuide(bool shown);
    void CreateGuideWebView();
    void OnNavigating(wxWebViewEvent& event);
    void OnWebViewLoaded(wxWebViewEvent& event);
    void JoinAbandonedThreads();
    // Limits the pages' and the page row's minimum sizes so that the dialog's minimum fits the
    // area; what is taken from the pages, they scroll.
    void FitMinimumsInto(const wxRect& area);
    // Moves (and, where needed, shrinks) the shown dialog so that all of it is inside the area.
    void KeepOnScreen();
    // After each move or resize while the window is being placed: centres it once it has its
    // real size (the window manager may have put it anywhere), then keeps it on the screen.
    void SettleOnScreen();
    // Fits a page whose content changed while the window was being placed; answers whether
    // that asked for another window size.
    bool FitContentChangedWhilePlacing();
    // Grows or widens the window, within the screen, to the laid-out page's content, and fits
    // the page into it.
    void FitWindowToPage(wxScrolledWindow* page);
    // Ends the placing: the pages fitted to the window's real size, the window kept on screen.
    void FinishPlacement();
    // Sets the window's size (and position), remembering the size asked for.
    void Resize(const wxRect& rect);

    // Set by the first close path of a modal run, so a second trigger in the same event
    // dispatch (two Esc presses) neither calls OnDialogClosing again nor ends twice.
    bool closeStarted = false;
    // Until when (local milliseconds) the window manager's moves and resizes are still checked
    // against the screen.
    wxLongLong settlingUntil = 0;
    // From showing until the window was seen centred at its real size: the window manager's
    // first placement (under openbox, the screen's corner) is not where the dialog belongs.
    // The moves made to centre it are counted, so a manager that insists wins in the end.
    bool awaitingPlacement = false;
    int placementMoves = 0;
    // Where the frame was when it was last asked to move: still there, the move is under way.
    wxPoint movedFrom;
    // Until when (local milliseconds) the window manager is waited for.
    wxLongLong placementDeadline = 0;
    // The size last asked for (the toolkit's own idea lags behind while the window is placed).
    wxSize requestedSize;
    // A page's content changed while the window was being placed: fitted once it is placed.
    bool contentChangedWhilePlacing = false;
    // Looks at the window while it is being placed: the toolkit reports no resize it asked for
    // itself, and a window manager that never shows the window at that size says nothing more.
    wxTimer placementTimer;
    // Set once FinishShellLayout has sized the window: from then on the pages adapt it to
    // their content.
    bool layoutFinished = false;
    // The guide's web view is made once: a failure is not tried again at every visit.
    bool guideViewTried = false;
    // Download threads that were still running when the dialog closed: cut off from it, and
    // joined by the destructor so that none outlives the dialog, the toolkit or the module.
    std::vector<std::unique_ptr<MyThread>> abandonedThreads;
    // Ends before the window: its callback reaches this shell.
    std::unique_ptr<tvx::FocusLossWatch> focusLossWatch;

    wxDECLARE_EVENT_TABLE();
};
