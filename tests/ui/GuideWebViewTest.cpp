// The User Guide page with the real web view (WebKit2GTK) on a guide served from 127.0.0.1.

#include "TestShellDialog.h"
#include "platform/DesktopOpen.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/LoadedLibraries.h"
#include "tests/shared/LocalHttpServer.h"
#include "tests/shared/RecordedOpenings.h"
#include "ui/web/WebViewLoader.h"

#include <gtest/gtest.h>
#include <memory>

using tvx::test::LocalHttpServer;
using tvx::test::dialog::TestShellDialog;

namespace {

class GuideWebViewTest : public testing::Test {
protected:
    void SetUp() override {
        // Serves a guide page with three links: one inside the guide folder, one to another folder
        // of the site, and one script link. The guide address carries the "#Top" anchor that the
        // filter prefix is cut from.
        TVX_REQUIRE_DISPLAY();
        screenLock = std::make_unique<tvx::test::XInputLock>();
        ASSERT_TRUE(server.Running());
        const std::string page = "<html><body><h1>Guide</h1>"
                                 "<a id='inside' href='export.html'>Export</a> "
                                 "<a id='outside' href='/download/'>Download</a> "
                                 "<a id='script' href='javascript:void(0)'>Menu</a>"
                                 "</body></html>";
        server.Serve("/Guide/", LocalHttpServer::Whole(page, "text/html"));
        server.Serve("/Guide/export.html",
                     LocalHttpServer::Whole("<html><body>Export</body></html>", "text/html"));
        server.Serve("/download/",
                     LocalHttpServer::Whole("<html><body>Download</body></html>", "text/html"));
        guideUrl = server.Url("/Guide/#Top");
        // The address is set on the host before the dialog is made from that host.
        host->userGuideUrl = guideUrl;
        dialog = std::make_unique<TestShellDialog>(host.get());
    }
    void TearDown() override {
        dialog.reset();
        tvx::test::Pump(20);
    }

    // A tab click as the tab strip reports it.
    void SelectPage(int page) {
        // The tab strip reports the chosen page in the event's integer.
        wxCommandEvent tab(wxEVT_RADIOBUTTON, 0);
        tab.SetInt(page);
        dialog->ProcessWindowEvent(tab);
        // Watching starts right after the page change, which is when the web view may first exist,
        // and before Pump lets events through.
        WatchWebView();
        tvx::test::Pump(50);
    }

    // Once the guide page has made its web view, records what it navigates to and loads. Bound
    // after the shell's handlers, which keep the events, so these see them first; bound before
    // the main loop runs again, so they miss none.
    void WatchWebView() {
        // Binds only once. Before the guide page has been shown there is no web view to bind to.
        if (watching || dialog->webView == nullptr)
            return;
        watching = true;
        // The web view event types come from a lookup at run time, and the test cannot go on
        // without them.
        const tvx::WebViewEventTypes* events = tvx::LoadedWebViewEventTypes();
        ASSERT_NE(events, nullptr);
        dialog->webView->Bind(events->navigating, [this](wxWebViewEvent& event) {
            navigations.push_back(event.GetURL().utf8_string());
            // Skip passes the event on to the shell's own handlers, so recording does not change
            // what the dialog does.
            event.Skip();
        });
        dialog->webView->Bind(events->loaded, [this](wxWebViewEvent& event) {
            loads.push_back(event.GetURL().utf8_string());
            event.Skip();
        });
    }

    // Waits until the web view has finished loading url (after the loads already checked) and
    // shows it. The view's first load is its empty page.
    bool Loads(const std::string& url) {
        const auto done = [&] {
            // Only loads after loadsSeen count here, so an earlier load of the same address cannot
            // satisfy a later wait.
            for (size_t i = loadsSeen; i < loads.size(); ++i) {
                if (loads[i] == url)
                    return true;
            }
            return false;
        };
        if (!tvx::test::PumpUntil(done, 20000))
            return false;
        // Marks every load so far as checked, even when the current address then turns out to
        // differ.
        loadsSeen = loads.size();
        return dialog->webView->GetCurrentURL().utf8_string() == url;
    }

    void Click(const char* id) {
        // Clicks the link from inside the page, the way a user's click would follow it.
        dialog->webView->RunScript(wxString::Format("document.getElementById('%s').click();", id));
    }

    LocalHttpServer server;
    std::unique_ptr<tvx::test::XInputLock> screenLock;
    std::unique_ptr<tvxHost> host = tvx::test::MakeAdapterHost();
    std::unique_ptr<TestShellDialog> dialog;
    std::string guideUrl;
    std::vector<std::string> navigations;
    std::vector<std::string> loads;
    size_t loadsSeen = 0;
    bool watching = false;
    // The addresses the tests expect to be sent outside the view show up in openings.opened.
    tvx::test::RecordedOpenings openings;
};

TEST_F(GuideWebViewTest, ReturningToTheGuideTabReloadsOnlyAfterLinksInside) {
    tvx::test::RunModal(
        *dialog,
        [&] {
            // Nothing is made or loaded before the guide page is first shown.
            EXPECT_EQ(dialog->webView, nullptr);
            SelectPage(2);
            ASSERT_NE(dialog->webView, nullptr) << "the toolkit could not create a web view";
            ASSERT_TRUE(Loads(guideUrl)) << dialog->webView->GetCurrentURL();
            // The first show of the guide page requests the guide exactly once.
            EXPECT_EQ(server.Requests("/Guide/"), 1);
            EXPECT_TRUE(dialog->webView->IsShown());
            EXPECT_TRUE(dialog->guidePage->IsShown());
            EXPECT_FALSE(dialog->helpPanel->IsShown());
            EXPECT_FALSE(dialog->helpSeparator->IsShown());
            EXPECT_FALSE(dialog->encodingPage->IsShown());

            // A link inside the guide stays in the web view.
            Click("inside");
            const std::string exportPage = server.Url("/Guide/export.html");
            ASSERT_TRUE(Loads(exportPage)) << dialog->webView->GetCurrentURL();
            EXPECT_TRUE(openings.opened.empty());

            // Back on the tab: the guide again.
            SelectPage(0);
            EXPECT_FALSE(dialog->webView->IsShown());
            EXPECT_FALSE(dialog->guidePage->IsShown());
            EXPECT_TRUE(dialog->helpPanel->IsShown());
            SelectPage(2);
            ASSERT_TRUE(Loads(guideUrl)) << dialog->webView->GetCurrentURL();
            EXPECT_EQ(server.Requests("/Guide/"), 2);

            // Back on the tab while it shows the guide: nothing is loaded.
            const size_t before = navigations.size();
            const size_t loadsBefore = loads.size();
            // The round trip goes through page 3 while the view still shows the guide itself.
            SelectPage(3);
            EXPECT_FALSE(dialog->webView->IsShown());
            SelectPage(2);
            // This wait gives any reload time to show up. None may: no navigation, no load and no
            // third request.
            tvx::test::Pump(300);
            EXPECT_EQ(navigations.size(), before);
            EXPECT_EQ(loads.size(), loadsBefore);
            EXPECT_EQ(server.Requests("/Guide/"), 2);
            dialog->EndModal(5101);
        },
        60);
}

TEST_F(GuideWebViewTest, TheWebEngineLoadsWhenTheGuideIsFirstShown) {
    // Loaded libraries stay loaded for the whole process. If an earlier test made a web view, the
    // check below cannot tell anything, so the test is skipped.
    if (tvx::test::ProcessHasLoaded("libwebkit2gtk"))
        GTEST_SKIP() << "an earlier test in this process has loaded the web engine";
    tvx::test::RunModal(
        *dialog,
        [&] {
            // Visiting pages 1 and 3 must neither make the web view nor load any of the web engine
            // libraries.
            SelectPage(1);
            SelectPage(3);
            EXPECT_EQ(dialog->webView, nullptr);
            for (const char* library : tvx::test::kWebEngineLibraries)
                EXPECT_FALSE(tvx::test::ProcessHasLoaded(library)) << library;
            SelectPage(2);
            ASSERT_NE(dialog->webView, nullptr) << "the toolkit could not create a web view";
            for (const char* library : tvx::test::kWebEngineLibraries)
                EXPECT_TRUE(tvx::test::ProcessHasLoaded(library)) << library;
            ASSERT_TRUE(Loads(guideUrl)) << dialog->webView->GetCurrentURL();
            dialog->EndModal(5101);
        },
        60);
}

TEST_F(GuideWebViewTest, ForeignLinkGoesToTheBrowserAndTheViewStays) {
    tvx::test::RunModal(
        *dialog,
        [&] {
            SelectPage(2);
            ASSERT_NE(dialog->webView, nullptr) << "the toolkit could not create a web view";
            ASSERT_TRUE(Loads(guideUrl)) << dialog->webView->GetCurrentURL();
            // The script link is clicked first. The filter keeps it, yet it changes nothing, so
            // the only opening recorded is the outside link's.
            Click("script");
            Click("outside");
            EXPECT_TRUE(tvx::test::PumpUntil([&] { return !openings.opened.empty(); }, 10000));
            EXPECT_EQ(openings.opened, std::vector<std::string>{server.Url("/download/")});
            tvx::test::Pump(300);
            // The view stays on the guide and the server never receives the download page, so the
            // foreign address went only to openings.
            EXPECT_EQ(dialog->webView->GetCurrentURL().utf8_string(), guideUrl);
            EXPECT_EQ(server.Requests("/download/"), 0);
            dialog->EndModal(5101);
        },
        60);
}

} // namespace
