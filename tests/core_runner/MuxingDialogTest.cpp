/*
 * Checks that a mux runner with progress turned on builds its progress window only when a wx
 * toolkit is running, and that the gauge follows the progress the child prints. Both tests run the
 * same "progress" child against a total of 1000 frames. The second test needs the first one's app
 * to have been torn down, which its opening assertion checks.
 */
#include "core/runner/MuxingDialog.h"

#include "core/host/qmErrorHandler.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/util/Quote.h"
#include "tests/shared/XInputLock.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/init.h>

namespace {

std::unique_ptr<ListenFFmpegThread> MuxRunner(const qmErrorHandler& handler) {
    auto runner = std::make_unique<ListenFFmpegThread>(handler);
    runner->enabled = true;
    runner->showProgress = true;
    // The gauge range; the child's last progress line reports frame 500 of it.
    runner->frameTotal = 1000;
    runner->progressLabel = "Muxing";
    runner->title = "AV Muxing";
    runner->commandLine = Quote(wxString::FromUTF8(TVX_TEST_CHILD)) + " progress";
    return runner;
}

TEST(MuxProgress, WindowLivesOnTheMainThreadAndFollowsTheMux) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the progress window needs a display (ctest runs under Xvfb)";
    // The window appears on the display the window tests drive with the one pointer.
    tvx::test::XInputLock screenLock;
    // The instance must be set before wxEntryStart so that the toolkit starts with this app;
    // wxEntryCleanup undoes both.
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    char name[] = "tvx_encoder_tests";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
    {
        // The runner, handler and window live inside this scope, so all of them are gone before
        // the toolkit is cleaned up.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        qmErrorHandler handler("", "Tessavox Error");
        handler.SetQuiet(true);
        auto runner = MuxRunner(handler);
        ASSERT_FALSE(runner->StartListening());
        ASSERT_TRUE(runner->StopListening()) << runner->GetErrorHandler().LastError();
        // The window outlives StopListening, so the gauge still shows the last value it was given.
        MuxingDialog* window = runner->GetProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetDialog()->GetTitle(), "Tessavox Muxing...");
        EXPECT_EQ(window->GetGauge()->GetRange(), 1000);
        // Frame 500 of 1000: seven eighths of the range at the end, so 437 here.
        EXPECT_EQ(window->GetGauge()->GetValue(), 437);
    }
    wxEntryCleanup();
}

TEST(MuxProgress, NoWindowWithoutAToolkit) {
    // With no display and no app, the runner must skip the window and still parse progress.
    unsetenv("DISPLAY");
    ASSERT_EQ(wxTheApp, nullptr);
    qmErrorHandler handler("", "Tessavox Error");
    handler.SetQuiet(true);
    auto runner = MuxRunner(handler);
    ASSERT_FALSE(runner->StartListening());
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(runner->GetProgressWindow(), nullptr);
    EXPECT_EQ(runner->GetLastProgressFrame(), 500);
}

} // namespace
