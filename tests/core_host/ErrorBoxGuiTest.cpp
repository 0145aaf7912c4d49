/*
 * Runs the error handler's box under a live wxWidgets application. A hook catches every modal
 * dialog, records its message, title and thread, and answers OK. One test reports twice on the
 * main thread and expects a single box. The other starts a reader thread from inside the main loop
 * and expects the box on the main thread.
 */
#include "ToolkitFixture.h"
#include "core/host/ErrorBox.h"
#include "core/host/qmErrorHandler.h"

#include <gtest/gtest.h>
#include <thread>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

namespace {

// Answers every modal dialog without showing it and notes where it came from.
class BoxHook : public wxModalDialogHook {
public:
    BoxHook() { Register(); }
    ~BoxHook() override { Unregister(); }

    struct Seen {
        wxString message;
        wxString title;
        std::thread::id thread;
    };
    std::vector<Seen> seen;
    bool exitLoop = false;

protected:
    // Returning wxID_OK rather than wxID_NONE keeps the dialog from showing and becomes its modal
    // result. With exitLoop set, the first box also ends the running main loop.
    int Enter(wxDialog* dialog) override {
        auto* box = wxDynamicCast(dialog, wxMessageDialog);
        seen.push_back(
            {box ? box->GetMessage() : wxString(), dialog->GetTitle(), std::this_thread::get_id()});
        if (exitLoop)
            wxTheApp->ExitMainLoop();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

using tvx::test::host_object::ToolkitRun;

TEST_F(ToolkitRun, BoxOnTheMainThreadShowsThere) {
    BoxHook hook;
    qmErrorHandler handler("", "Tessavox Error");
    handler.Error("Cannot open /tmp/a%sb");
    handler.Error("second");
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].message, "\nCannot open /tmp/a%sb");
    EXPECT_EQ(hook.seen[0].title, "Tessavox Error");
    EXPECT_EQ(hook.seen[0].thread, std::this_thread::get_id());
}

TEST_F(ToolkitRun, ReportFromReaderThreadShowsOnTheMainThread) {
    BoxHook hook;
    hook.exitLoop = true;
    qmErrorHandler handler("", "Tessavox Error");
    std::thread reader;
    // Fails the test instead of hanging when the box never comes.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxTheApp->ExitMainLoop(); });
    watchdog.StartOnce(10000);
    // CallAfter delays starting the reader until OnRun's loop dispatches events, so the box the
    // handler passes to the main thread has a loop to appear in.
    wxTheApp->CallAfter([&] { reader = std::thread([&] { handler.Error("encoder stopped"); }); });
    wxTheApp->OnRun();
    reader.join();
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].message, "\nencoder stopped");
    EXPECT_EQ(hook.seen[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(handler.HasError());
}

} // namespace
