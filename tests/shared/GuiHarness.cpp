#include "tests/shared/GuiHarness.h"

#include "tests/shared/ScratchFolder.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace fs = std::filesystem;

namespace tvx::test {

namespace {

// The test process's settings folder, for its whole run.
std::unique_ptr<ScratchFolder> g_settings;
fs::path g_configHome;
bool g_toolkit = false;
int g_boxAnswer = wxID_CANCEL;

// The scripted run waiting for its dialog, and the dialog it took.
struct PendingModal {
    std::function<bool(wxDialog&)> claims;
    std::function<void(wxDialog&)> script;
    int timeoutSeconds = 30;
    wxDialog* dialog = nullptr;
    bool fired = false;
    std::unique_ptr<wxTimer> watchdog;
};
PendingModal* g_pending = nullptr;

bool IsMessageBox(wxDialog& dialog) {
    return dynamic_cast<wxMessageDialog*>(&dialog) != nullptr;
}

// Arms the watchdog and queues the script into the dialog's modal loop.
void StartScript(PendingModal& run, wxDialog& dialog) {
    run.dialog = &dialog;
    run.watchdog = std::make_unique<wxTimer>();
    run.watchdog->Bind(wxEVT_TIMER, [&run](wxTimerEvent&) {
        run.fired = true;
        ADD_FAILURE() << "watchdog: the modal loop did not end within " << run.timeoutSeconds
                      << " s";
        if (run.dialog != nullptr && run.dialog->IsModal())
            run.dialog->EndModal(-1);
    });
    run.watchdog->StartOnce(run.timeoutSeconds * 1000);
    dialog.CallAfter([&run, &dialog] {
        run.script(dialog);
        // A script that returns has done all it will do: a dialog still open now would only
        // wait for the watchdog.
        PumpUntil([&] { return !dialog.IsModal(); }, 500);
        if (dialog.IsModal() && !run.fired) {
            run.fired = true;
            ADD_FAILURE() << "the dialog is still open after the test script ended";
            dialog.EndModal(-1);
        }
    });
}

class BoxRecorder : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (g_pending != nullptr && g_pending->dialog == nullptr && g_pending->claims(*dialog)) {
            StartScript(*g_pending, *dialog);
            return wxID_NONE;
        }
        RecordedBox box;
        box.caption = dialog->GetTitle().utf8_string();
        box.parent = dialog->GetParent();
        if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
            box.message = message->GetMessage().utf8_string();
            box.style = message->GetMessageDialogStyle();
        }
        RecordedBoxes().push_back(box);
        return g_boxAnswer;
    }
    void Exit(wxDialog* dialog) override {
        if (g_pending != nullptr && g_pending->dialog == dialog && g_pending->watchdog)
            g_pending->watchdog->Stop();
    }
};

BoxRecorder* g_boxRecorder = nullptr;

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assert in " << func.utf8_string() << ": "
                                          << cond.utf8_string() << " " << msg.utf8_string();
}

} // namespace

void PrepareTestEnvironment() {
    g_settings = std::make_unique<ScratchFolder>("tvx-ui-test");
    g_configHome = g_settings->Path();
    setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);
    // The dialog's web view keeps its cache and site data per user: in the test's folder too.
    setenv("XDG_CACHE_HOME", (g_configHome / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_configHome / "data").c_str(), 1);
    // Xvfb has no GPU: compositing would set up software GL in every web process the dialogs
    // start, which the tests (addresses and loads, not pixels) do not need.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    // A fresh stamp: the shell's daily update check finds it and starts no download.
    fs::create_directories(fs::path(UpdateStampPath()).parent_path());
    std::ofstream stamp(UpdateStampPath());
}

void CleanTestEnvironment() {
    g_settings.reset();
}

std::string ConfigHome() {
    return g_configHome.string();
}

std::string UpdateStampPath() {
    return (g_configHome / "Orvalen" / "ovUpdateCheck_Tessavox.stamp").string();
}

void SetBoxAnswer(int answer) {
    g_boxAnswer = answer;
}

bool StartToolkit(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    // The toolkit's log would otherwise become message boxes, one of which (a failed start)
    // could appear before anything answers it.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    g_boxRecorder = new BoxRecorder;
    g_boxRecorder->Register();
    // A display busy with many test processes at once can refuse a connection for a moment:
    // try again before giving up, and say why.
    bool started = false;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Without an application object of our own wx would make a console one, and every GUI
        // call would then run on an object of the wrong type.
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "toolkit: cannot start on display %s (attempt %d)\n", display,
                         attempt + 1);
            continue;
        }
        if (!wxTheApp || !wxTheApp->CallOnInit()) {
            std::fprintf(stderr, "toolkit: application start failed (attempt %d)\n", attempt + 1);
            wxEntryCleanup();
            continue;
        }
        started = true;
    }
    if (!started) {
        delete g_boxRecorder;
        g_boxRecorder = nullptr;
        return false;
    }
    wxSetAssertHandler(FailOnAssert);
    g_toolkit = true;
    return true;
}

void StopToolkit() {
    delete g_boxRecorder;
    g_boxRecorder = nullptr;
    if (wxTheApp)
        wxTheApp->OnExit();
    wxEntryCleanup();
    g_toolkit = false;
}

bool ToolkitRunning() {
    return g_toolkit;
}

std::vector<RecordedBox>& RecordedBoxes() {
    static std::vector<RecordedBox> boxes;
    return boxes;
}

void Pump(int ms) {
    if (!g_toolkit)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    if (!g_toolkit)
        return done();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
    return true;
}

namespace {

// Ends the whole process when the toolkit's own loop no longer runs, so a hung test fails
// instead of blocking the suite until ctest's timeout.
class HardWatchdog {
public:
    explicit HardWatchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: the modal loop is stuck, ending the test\n");
                  std::_Exit(3);
              }
          }) {}
    ~HardWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

int RunNextModal(const std::function<int()>& open, std::function<void(wxDialog&)> script,
                 int timeoutSeconds, std::function<bool(wxDialog&)> claims) {
    HardWatchdog hard(timeoutSeconds * 2 + 10);
    PendingModal run;
    run.claims = claims ? std::move(claims) : [](wxDialog& d) { return !IsMessageBox(d); };
    run.script = std::move(script);
    run.timeoutSeconds = timeoutSeconds;
    g_pending = &run;
    const int result = open();
    g_pending = nullptr;
    if (run.watchdog)
        run.watchdog->Stop();
    if (run.dialog == nullptr)
        ADD_FAILURE() << "no dialog was shown";
    return run.fired ? -1 : result;
}

int RunModal(wxDialog& dialog, std::function<void()> script, int timeoutSeconds) {
    return RunNextModal([&dialog] { return dialog.ShowModal(); },
                        [script = std::move(script)](wxDialog&) { script(); }, timeoutSeconds,
                        [&dialog](wxDialog& shown) { return &shown == &dialog; });
}

namespace {

class PointerWatch : public wxEvtHandler {
public:
    explicit PointerWatch(wxWindow& window) : window_(window) {
        window_.Bind(wxEVT_MOTION, &PointerWatch::OnPointer, this);
        window_.Bind(wxEVT_ENTER_WINDOW, &PointerWatch::OnPointer, this);
    }
    ~PointerWatch() override {
        window_.Unbind(wxEVT_MOTION, &PointerWatch::OnPointer, this);
        window_.Unbind(wxEVT_ENTER_WINDOW, &PointerWatch::OnPointer, this);
    }
    bool seen = false;

private:
    void OnPointer(wxMouseEvent& event) {
        seen = true;
        event.Skip();
    }
    wxWindow& window_;
};

} // namespace

bool MovePointerOnto(wxWindow& window, wxPoint screenPoint) {
    PumpUntil([&] { return window.IsShownOnScreen(); });
    PointerWatch watch(window);
    wxUIActionSimulator sim;
    // A window mapped under a resting pointer may never hear of it: come in from one pixel off,
    // a few times if the toolkit is slow to catch up.
    for (int attempt = 0; attempt < 5 && !watch.seen; ++attempt) {
        sim.MouseMove(screenPoint.x - 1, screenPoint.y);
        Pump(10);
        sim.MouseMove(screenPoint);
        PumpUntil([&] { return watch.seen; }, 600);
    }
    Pump(20);
    return watch.seen;
}

bool MovePointerOnto(wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    return MovePointerOnto(window, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

bool TurnWheelAtPointer(int notches, bool away); // WheelTurns.cpp

bool TurnWheelOver(wxWindow& window, wxPoint screenPoint, int notches, bool away) {
    return MovePointerOnto(window, screenPoint) && TurnWheelAtPointer(notches, away);
}

void ParkPointer(wxPoint screenPoint) {
    // The simulator scales by the application's top window, which must be on the screen: a
    // small frame under the target point serves while no other window is there.
    auto* anchor = new wxFrame(nullptr, wxID_ANY, "pointer anchor", screenPoint - wxPoint(4, 4),
                               wxSize(10, 10), wxBORDER_NONE);
    anchor->Show();
    PumpUntil([&] { return anchor->IsShownOnScreen(); });
    wxUIActionSimulator().MouseMove(screenPoint);
    anchor->Destroy();
    Pump(30);
}

std::optional<Screenshot> SaveScreenshot(wxWindow& window, const std::string& name) {
    // Let the last change reach the screen before reading it back.
    window.Refresh();
    window.Update();
    Pump(200);
    GtkWidget* widget = window.GetHandle();
    GdkWindow* native = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (native == nullptr || !GDK_IS_X11_WINDOW(native))
        return std::nullopt;
    std::optional<Screenshot> shot = TakeScreenshot(gdk_x11_window_get_xid(native));
    if (shot)
        SaveScreenshotArtefact(*shot, "ui", name);
    return shot;
}

} // namespace tvx::test
