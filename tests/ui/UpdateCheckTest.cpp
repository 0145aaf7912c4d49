// The daily update check end to end: a real dialog shell, its download thread, libcurl and a
// real HTTP server on 127.0.0.1 that serves an archive built in the test. The notice is the
// settings dialog's; a small subclass of the test dialog shows it the same way.

#include "TestShellDialog.h"
#include "ZipFixture.h"
#include "platform/DesktopOpen.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/LocalHttpServer.h"
#include "tests/shared/RecordedOpenings.h"
#include "ui/shell/MakerLinks.h"
#include "ui/update/MyThread.h"
#include "ui/update/UpdateNotice.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <wx/msgdlg.h>

namespace fs = std::filesystem;
using tvx::test::LocalHttpServer;
using tvx::test::dialog::BuildZip;
using tvx::test::dialog::TestShellDialog;

namespace {

using Clock = std::chrono::steady_clock;

// Records each build the shell reports, then shows the notice for it with the shell's host, as the
// settings dialog does.
class NoticeShellDialog : public TestShellDialog {
public:
    using TestShellDialog::TestShellDialog;
    void OnUpdateAvailable(int latestBuild) override {
        reported.push_back(latestBuild);
        ShowUpdateNotice(this, *host, latestBuild);
    }
    std::vector<int> reported;
};

// These are wall-clock seconds, the unit compared against the stored last-notice time.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The server counts requests per path, so this one path is both the download address and the key
// for Requests.
const char* kArchivePath = "/downloads/Changelog_Tessavox.zip";

class UpdateCheckTest : public testing::Test {
protected:
    // Each test starts with no stamp, so a check is due. The host points at the local server, and
    // the stored last-notice time is 0.
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        screenLock = std::make_unique<tvx::test::XInputLock>();
        ASSERT_TRUE(server.Running());
        tvx::test::RecordedBoxes().clear();
        // Removing the stamp makes the first Open start a download.
        fs::remove(tvx::test::UpdateStampPath());
        host->updateArchiveUrl = server.Url(kArchivePath);
        // The settings as the dialog found them: the notice never shown.
        host->LoadGlobalSettings();
        SetLastNotice(0);
    }
    // The dialog is destroyed first, so its thread is joined before anything else is reset. The
    // box answer goes back to cancel, and a fresh stamp holds back checks in later tests.
    void TearDown() override {
        dialog.reset();
        tvx::test::SetBoxAnswer(wxID_CANCEL);
        // Later tests of this process must find a fresh stamp again.
        std::ofstream stamp(tvx::test::UpdateStampPath());
        tvx::test::Pump(20);
    }

    // The value is written to the host and saved, so StoredLastNotice reads it back from
    // Config.ini.
    void SetLastNotice(std::int64_t seconds) {
        host->onlineUpdateCheckLastTime = seconds;
        host->SaveGlobalSettings();
    }

    // The server replies with a one-entry archive for every request to the archive path.
    void ServeEntry(const std::string& name, const std::string& content) {
        server.Serve(kArchivePath,
                     LocalHttpServer::Whole(BuildZip({{name, content}}), "application/zip"));
    }

    // Constructing the dialog is what starts the check; these tests never start it any other way.
    void Open() { dialog = std::make_unique<NoticeShellDialog>(host.get()); }

    // Waits until the dialog has the download thread's answer and has acted on it.
    void WaitForResult() {
        // Fails at once if construction did not start a download. Otherwise it pumps events until
        // the dialog marks the check finished, with a limit of 20000.
        ASSERT_TRUE(dialog->updateCheckRunning) << "no download was started";
        ASSERT_TRUE(tvx::test::PumpUntil([&] { return !dialog->updateCheckRunning; }, 20000))
            << "the download thread never answered";
    }

    // onlineUpdateCheckLastTime as Config.ini holds it.
    std::int64_t StoredLastNotice() const {
        // rfind at position 0 is a prefix test, so only a line starting with the key is parsed,
        // and the first such line wins.
        std::ifstream config(tvx::test::ConfigHome() + "/Orvalen/Tessavox/Config.ini");
        std::string line;
        const std::string key = "onlineUpdateCheckLastTime=";
        while (std::getline(config, line)) {
            if (line.rfind(key, 0) == 0)
                return std::stoll(line.substr(key.size()));
        }
        // -1 never equals 0 or a real time, so a missing key also fails the caller's comparison.
        ADD_FAILURE() << "Config.ini holds no " << key;
        return -1;
    }

    // This is where the download thread keeps its archive file. The tests check it is gone
    // afterwards and is never a followed link.
    static fs::path ArchiveFile() {
        return fs::path(tvx::test::ConfigHome()) / "Orvalen" / "Changelog_Tessavox.zip";
    }

    // Dispatches a button event with id 3 through the dialog's own handlers, as a click on that
    // button would.
    static void Cancel(wxDialog& shown) {
        wxCommandEvent click(wxEVT_BUTTON, 3);
        shown.ProcessWindowEvent(click);
    }

    // Members are destroyed in reverse order, so dialog goes before host, which it points to, and
    // server goes last, after every transfer.
    LocalHttpServer server;
    std::unique_ptr<tvx::test::XInputLock> screenLock;
    std::unique_ptr<tvxHost> host = tvx::test::MakeAdapterHost();
    std::unique_ptr<NoticeShellDialog> dialog;
    tvx::test::RecordedOpenings openings;
};

// The parameter is the answer the recorded message box gives.
class UpdateNoticeAnswerTest : public UpdateCheckTest, public testing::WithParamInterface<int> {};

// Inside the modal loop the test waits until one box is recorded, then cancels the dialog, and
// 5101 is the result it expects.
TEST_P(UpdateNoticeAnswerTest, NewerBuildShowsOneNoticeAndRecordsIt) {
    const bool ok = GetParam() == wxID_OK;
    tvx::test::SetBoxAnswer(GetParam());
    ServeEntry("Tessavox.txt", "545\n");
    Open();
    const int result = tvx::test::RunModal(*dialog, [&] {
        EXPECT_TRUE(
            tvx::test::PumpUntil([&] { return !tvx::test::RecordedBoxes().empty(); }, 20000));
        Cancel(*dialog);
    });
    EXPECT_EQ(result, 5101);
    EXPECT_EQ(dialog->reported, std::vector<int>{545});
    ASSERT_EQ(tvx::test::RecordedBoxes().size(), 1u);
    const tvx::test::RecordedBox& box = tvx::test::RecordedBoxes()[0];
    EXPECT_EQ(box.caption, "Update !");
    EXPECT_EQ(box.message,
              std::string("A new version of Tessavox is available ! Download now on ") +
                  tvx::kMakerSiteUrl + " \n Please click OK to be redirected to our website");
    EXPECT_EQ(box.parent, dialog.get()) << "the notice must stay above a stay-on-top dialog";
    // The notice must offer both OK and Cancel.
    EXPECT_EQ(box.style & (wxOK | wxCANCEL), wxOK | wxCANCEL);
    // OK opens the download address exactly once, and Cancel opens nothing.
    if (ok)
        EXPECT_EQ(openings.opened, std::vector<std::string>{tvx::kProductDownloadUrl});
    else
        EXPECT_TRUE(openings.opened.empty());
    // Declining counts as shown too.
    EXPECT_NEAR(static_cast<double>(StoredLastNotice()), static_cast<double>(NowSeconds()), 5.0);
    // One request per check, and the archive file is removed afterwards. symlink_status makes a
    // dangling link count as still present.
    EXPECT_EQ(server.Requests(kArchivePath), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(ArchiveFile())));
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateNoticeAnswerTest, testing::Values(wxID_OK, wxID_CANCEL),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == wxID_OK ? "ok" : "cancel");
                         });

// response is built inside the test, after the server exists. reported lists the builds expected
// at OnUpdateAvailable.
struct QuietCase {
    const char* name;
    std::function<LocalHttpServer::Response()> response;
    std::vector<int> reported;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateQuietTest : public UpdateCheckTest, public testing::WithParamInterface<QuietCase> {};

// The extra Pump gives any notice posted late a chance to show before asserting none did. A stored
// 0 means no notice was counted.
TEST_P(UpdateQuietTest, NoNotice) {
    server.Serve(kArchivePath, GetParam().response());
    Open();
    WaitForResult();
    tvx::test::Pump(50);
    EXPECT_EQ(dialog->reported, GetParam().reported);
    EXPECT_TRUE(tvx::test::RecordedBoxes().empty());
    EXPECT_EQ(StoredLastNotice(), 0);
    EXPECT_EQ(server.Requests(kArchivePath), 1);
    EXPECT_EQ(dialog->downloadThread, nullptr) << "the finished thread is joined and freed";
    EXPECT_FALSE(fs::exists(fs::symlink_status(ArchiveFile())));
}

LocalHttpServer::Response Zip(std::vector<tvx::test::dialog::ZipItem> items) {
    return LocalHttpServer::Whole(BuildZip(items), "application/zip");
}

// Only same_build reports a number, 544, and shows no notice. 3000000000 does not fit the int that
// OnUpdateAvailable takes and is not reported. The last two cases send 64 MiB of zeros, with and
// without a declared size according to their names.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateQuietTest,
    testing::Values(
        QuietCase{"same_build",
                  [] {
                      return Zip({{"Tessavox.txt", "544"}});
                  },
                  {544}},
        QuietCase{"entry_inside_a_folder",
                  [] {
                      return Zip({{"Changelog/", ""}, {"Changelog/Tessavox.txt", "545\n"}});
                  },
                  {}},
        QuietCase{"not_a_number",
                  [] {
                      return Zip({{"Tessavox.txt", "abc"}});
                  },
                  {}},
        QuietCase{"beyond_31_bits",
                  [] {
                      return Zip({{"Tessavox.txt", "3000000000"}});
                  },
                  {}},
        QuietCase{"not_an_archive",
                  [] { return LocalHttpServer::Whole("<html>moved</html>", "text/html"); },
                  {}},
        QuietCase{"missing", [] { return LocalHttpServer::Status(404, "no such file"); }, {}},
        QuietCase{"body_of_64_mib_declared",
                  [] { return LocalHttpServer::EndlessZeroes(size_t{64} << 20); },
                  {}},
        QuietCase{"body_of_64_mib_undeclared",
                  [] { return LocalHttpServer::EndlessZeroes(size_t{64} << 20, false); },
                  {}}),
    [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

// Fewer than 32 MiB sent out of 64 shows the client stopped the transfer itself rather than
// reading the whole body.
TEST_F(UpdateCheckTest, LargeBodyIsCutAtTheCap) {
    server.Serve(kArchivePath, LocalHttpServer::EndlessZeroes(size_t{64} << 20, false));
    Open();
    WaitForResult();
    EXPECT_TRUE(tvx::test::RecordedBoxes().empty());
    EXPECT_LT(server.EndlessBytesSent(), size_t{32} << 20) << "the transfer ran on past the cap";
    EXPECT_FALSE(fs::exists(fs::symlink_status(ArchiveFile())));
}

struct GateCase {
    const char* name;
    int daysAgo;
    bool shown;
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateNoticeGateTest : public UpdateCheckTest,
                             public testing::WithParamInterface<GateCase> {};

// The last notice is set daysAgo days back. At 3 days the stored time stays unchanged; at 8 days a
// notice shows and the time is renewed to now. The build is reported either way.
TEST_P(UpdateNoticeGateTest, AtMostOnceAWeek) {
    const std::int64_t before = NowSeconds() - std::int64_t{GetParam().daysAgo} * 86'400;
    SetLastNotice(before);
    ServeEntry("Tessavox.txt", "545\n");
    Open();
    WaitForResult();
    EXPECT_EQ(dialog->reported, std::vector<int>{545});
    EXPECT_EQ(tvx::test::RecordedBoxes().size(), GetParam().shown ? 1u : 0u);
    if (GetParam().shown)
        EXPECT_NEAR(static_cast<double>(StoredLastNotice()), static_cast<double>(NowSeconds()),
                    5.0);
    else
        EXPECT_EQ(StoredLastNotice(), before);
}

INSTANTIATE_TEST_SUITE_P(Days, UpdateNoticeGateTest,
                         testing::Values(GateCase{"three_days_ago", 3, false},
                                         GateCase{"eight_days_ago", 8, true}),
                         [](const testing::TestParamInfo<GateCase>& info) {
                             return std::string(info.param.name);
                         });

// The first check's stamp keeps the second dialog from starting a thread, and 300 pumped events
// still add no request.
TEST_F(UpdateCheckTest, TwoDialogsWithinADayMakeOneRequest) {
    ServeEntry("Tessavox.txt", "544\n");
    Open();
    WaitForResult();
    dialog.reset();
    Open();
    EXPECT_FALSE(dialog->updateCheckRunning);
    EXPECT_EQ(dialog->downloadThread, nullptr);
    tvx::test::Pump(300);
    EXPECT_EQ(server.Requests(kArchivePath), 1);
}

// A 503 still stamps the day, so a newer build served afterwards goes unrequested and no notice is
// shown.
TEST_F(UpdateCheckTest, FailedDownloadCountsForTheDay) {
    server.Serve(kArchivePath, LocalHttpServer::Status(503, "busy"));
    Open();
    WaitForResult();
    dialog.reset();
    ServeEntry("Tessavox.txt", "545\n");
    Open();
    EXPECT_EQ(dialog->downloadThread, nullptr);
    tvx::test::Pump(300);
    EXPECT_EQ(server.Requests(kArchivePath), 1);
    EXPECT_TRUE(tvx::test::RecordedBoxes().empty());
}

// A stamp one hour in the future stops the check before any thread starts.
TEST_F(UpdateCheckTest, StampInTheFutureStartsNoCheck) {
    ServeEntry("Tessavox.txt", "545\n");
    { std::ofstream stamp(tvx::test::UpdateStampPath()); }
    fs::last_write_time(tvx::test::UpdateStampPath(),
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    Open();
    EXPECT_FALSE(dialog->updateCheckRunning);
    tvx::test::Pump(300);
    EXPECT_EQ(server.Requests(kArchivePath), 0);
}

// A stamp 25 h old lets the check run. Afterwards the stamp's time is later than old + 24 h, that
// is, renewed to about now.
TEST_F(UpdateCheckTest, StaleStampLetsTheCheckRunAndIsRenewed) {
    ServeEntry("Tessavox.txt", "544\n");
    { std::ofstream stamp(tvx::test::UpdateStampPath()); }
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    fs::last_write_time(tvx::test::UpdateStampPath(), old);
    Open();
    WaitForResult();
    EXPECT_EQ(server.Requests(kArchivePath), 1);
    EXPECT_GT(fs::last_write_time(tvx::test::UpdateStampPath()), old + std::chrono::hours(24));
}

// A link to another file sits where the archive goes. The check still ends with a notice, the
// linked file keeps its text, and the link is removed.
TEST_F(UpdateCheckTest, LinkAtTheArchivePathIsNeverFollowed) {
    const fs::path victim = fs::path(tvx::test::ConfigHome()) / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, ArchiveFile());
    ServeEntry("Tessavox.txt", "545\n");
    Open();
    WaitForResult();
    EXPECT_EQ(tvx::test::RecordedBoxes().size(), 1u) << "the check went on with a file of its own";
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(ArchiveFile())));
}

// The three ways a stalled download is ended: the Cancel button, closing the window, or destroying
// a dialog that was never shown.
enum class StallEnd { CancelButton, CloseBox, DestroyedUnshown };

const char* StallEndName(StallEnd end) {
    switch (end) {
    case StallEnd::CancelButton:
        return "cancel_button";
    case StallEnd::CloseBox:
        return "close_box";
    case StallEnd::DestroyedUnshown:
        return "destroyed_unshown";
    }
    return "";
}

void PrintTo(StallEnd end, std::ostream* os) {
    *os << StallEndName(end);
}

class UpdateStallTest : public UpdateCheckTest, public testing::WithParamInterface<StallEnd> {};

// The server sends half the archive and then stalls, so the thread is waiting inside the transfer
// when the dialog ends.
TEST_P(UpdateStallTest, ClosingCancelsAStalledDownload) {
    // Half an archive, then nothing: the thread sits inside the transfer.
    server.Serve(kArchivePath,
                 LocalHttpServer::StallHalfway(BuildZip({{"Tessavox.txt", "545\n"}})));
    Open();
    // The test waits for the stall and for the archive file, so the close happens mid-transfer
    // with the file present.
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return server.StallsStarted() == 1; }, 20000));
    ASSERT_TRUE(tvx::test::PumpUntil([&] { return fs::exists(ArchiveFile()); }));
    // lstat does not follow links, so this checks the path itself is a regular file with mode
    // 0600.
    struct stat info {};
    ASSERT_EQ(::lstat(ArchiveFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "the archive is the user's alone";

    // Only the close call is timed, not the whole modal run.
    Clock::duration closing{};
    if (GetParam() != StallEnd::DestroyedUnshown) {
        const int result = tvx::test::RunModal(*dialog, [&] {
            const auto start = Clock::now();
            if (GetParam() == StallEnd::CancelButton)
                Cancel(*dialog);
            else
                dialog->Close();
            closing = Clock::now() - start;
        });
        EXPECT_EQ(result, 5101);
        EXPECT_LT(closing, std::chrono::milliseconds(200)) << "closing waits 105 ms at most";
        EXPECT_EQ(dialog->downloadThread, nullptr);
        // The thread ends on its own once it notices the cancel, and posts nothing.
        tvx::test::Pump(1500);
        EXPECT_TRUE(tvx::test::RecordedBoxes().empty());
        EXPECT_TRUE(dialog->reported.empty());
    }
    // For DestroyedUnshown this is the only end, and the destructor must cancel and join the
    // stalled thread.
    dialog.reset();
    // The destructor joined the thread: its archive is already gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(ArchiveFile())));
    // The stalled connection must be closed by the client side once the thread is gone.
    EXPECT_TRUE(tvx::test::PollUntil([&] { return server.StalledClientsGone() == 1; }))
        << "the transfer's connection was left open";
    tvx::test::Pump(100);
    EXPECT_TRUE(tvx::test::RecordedBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, UpdateStallTest,
                         testing::Values(StallEnd::CancelButton, StallEnd::CloseBox,
                                         StallEnd::DestroyedUnshown),
                         [](const auto& info) { return std::string(StallEndName(info.param)); });

} // namespace
