/*
 * Exercises DownloadToFile against a local HTTP server and a self-signed TLS server, checking the
 * result code, the failure text and the bytes that reach a freshly created file; it also tests the
 * file helpers CreateNewFile and TouchEmptyFile. Each DownloadTest starts with a running local
 * server and an empty archive file, created exclusively in its own scratch folder. Fetch times
 * every call and leaves the failure text in reason, which the tests read alongside Written.
 * SelfSignedServer makes a throwaway certificate with openssl, starts s_server on a free loopback
 * port and waits until the port accepts connections. The last two tests need no server and make
 * their own scratch folders.
 */
#include "platform/Download.h"

#include "platform/ChildProcess.h"
#include "platform/ExecutableSearch.h"
#include "platform/Files.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/LocalHttpServer.h"
#include "tests/shared/ScratchFolder.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using tvx::test::LocalHttpServer;
using tvx::test::ReadFile;
using tvx::test::ScratchFolder;

namespace {

using Clock = std::chrono::steady_clock;

class DownloadTest : public testing::Test {
protected:
    // Both checks are fatal, because with no server or no writable file every later expectation
    // would fail for an unrelated reason. The file exists with mode 0600 before any fetch, and
    // Fetch hands DownloadToFile only its descriptor.
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        file = tvx::CreateNewFile(scratch / "archive", 0600);
        ASSERT_TRUE(file.IsOpen());
    }

    // Runs one download into the fixture's file and records the elapsed time in took. A steady
    // clock is used so that changes to the wall clock cannot skew the time-bound tests. By default
    // it uses default limits and a keepGoing callback that never asks to stop. The failure text
    // goes into reason through a pointer.
    tvx::DownloadResult Fetch(
        const std::string& url, tvx::DownloadLimits limits = {},
        std::function<bool()> keepGoing = [] { return true; }) {
        const auto start = Clock::now();
        const tvx::DownloadResult result =
            tvx::DownloadToFile(url, file.Get(), limits, keepGoing, &reason);
        took = Clock::now() - start;
        return result;
    }

    // Reads the file back by its path, so it sees what reached the file system. An empty string
    // means no byte was written.
    std::string Written() const { return ReadFile(scratch / "archive"); }

    LocalHttpServer server;
    // Declared after server, so it is destroyed before the server stops.
    ScratchFolder scratch{"tvx-download"};
    // Declared after scratch, so the descriptor is closed before the scratch folder is removed.
    tvx::UniqueFd file;
    std::string reason;
    // Elapsed time of the most recent Fetch; it is zero until the first call.
    Clock::duration took{};
};

// The body is 4 + 5000 + 3 = 5007 bytes. The byte-for-byte match shows nothing is dropped or
// added, and a request count of 1 shows the client made no retry.
TEST_F(DownloadTest, WholeBodyLandsInTheFile) {
    const std::string body = std::string("PK\x03\x04", 4) + std::string(5000, 'x') + "end";
    server.Serve("/a.zip", LocalHttpServer::Whole(body));
    EXPECT_EQ(Fetch(server.Url("/a.zip")), tvx::DownloadResult::Done) << reason;
    EXPECT_EQ(Written(), body);
    EXPECT_EQ(server.Requests("/a.zip"), 1);
}

// The redirect target is an absolute http URL on the same server. Following it stays within the
// allowed schemes, and only the target's body may reach the file.
TEST_F(DownloadTest, RedirectToAnotherHttpPageIsFollowed) {
    server.Serve("/old", LocalHttpServer::Redirect(server.Url("/new")));
    server.Serve("/new", LocalHttpServer::Whole("moved here"));
    EXPECT_EQ(Fetch(server.Url("/old")), tvx::DownloadResult::Done) << reason;
    EXPECT_EQ(Written(), "moved here");
}

TEST_F(DownloadTest, ErrorStatusFails) {
    server.Serve("/gone", LocalHttpServer::Status(404, "no such archive"));
    EXPECT_EQ(Fetch(server.Url("/gone")), tvx::DownloadResult::Failed);
    EXPECT_NE(reason.find("404"), std::string::npos) << reason;
}

// The local file holds real text, so an empty file after each Fetch shows that neither the direct
// file URL nor a redirect to it copied any of that text.
TEST_F(DownloadTest, OnlyHttpAndHttpsAddressesAreFetched) {
    const fs::path secret = scratch / "secret.txt";
    std::ofstream(secret) << "not for the update check";
    EXPECT_EQ(Fetch("file://" + secret.string()), tvx::DownloadResult::Failed);
    EXPECT_EQ(Written(), "");
    // Nor can a redirect lead there.
    server.Serve("/trap", LocalHttpServer::Redirect("file://" + secret.string()));
    EXPECT_EQ(Fetch(server.Url("/trap")), tvx::DownloadResult::Failed);
    EXPECT_EQ(Written(), "");
}

TEST_F(DownloadTest, DeclaredBodyAboveTheCapIsRefusedBeforeAnyByte) {
    // 64 MiB is 64 << 20 = 67,108,864 bytes, and here the size is declared up front. With the
    // default limits it is refused from the declared size alone, so nothing is written.
    server.Serve("/huge", LocalHttpServer::EndlessZeroes(size_t{64} << 20));
    EXPECT_EQ(Fetch(server.Url("/huge")), tvx::DownloadResult::TooLarge) << reason;
    EXPECT_EQ(Written().size(), 0u);
}

// The same 64 MiB body without a declared length can only be caught while it streams in. The file
// may hold up to maxBytes and never more.
TEST_F(DownloadTest, UndeclaredBodyIsCutAtTheCap) {
    server.Serve("/huge", LocalHttpServer::EndlessZeroes(size_t{64} << 20, false));
    tvx::DownloadLimits limits;
    EXPECT_EQ(Fetch(server.Url("/huge"), limits), tvx::DownloadResult::TooLarge) << reason;
    EXPECT_LE(Written().size(), limits.maxBytes);
    // The transfer stopped there: the server could not push the whole 64 MiB.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pause lets the server's count settle. A total below half the body (32 MiB) shows the
    // client closed the connection at the cap rather than reading the rest.
    EXPECT_LT(server.EndlessBytesSent(), size_t{32} << 20);
}

// keepGoing returns true until the server reports its first stall. From then on it starts a child
// process once and returns false 300 ms later. A Cancelled result within 5 s shows the callback is
// asked while no data arrives. The long-lived sleep child keeps running, and the server then sees
// its stalled client gone, which shows the connection closed with the cancel and was not kept open
// by the child.
TEST_F(DownloadTest, CancelIsAskedWhileAStalledTransferWaits) {
    server.Serve("/stall", LocalHttpServer::StallHalfway(std::string(4096, 'z')));
    // Set on the first call after the stall began; the 300 ms grace period is counted from this
    // moment.
    std::optional<Clock::time_point> stalledSince;
    // A child started by the host meanwhile must not inherit the connection.
    tvx::ChildProcess bystander;
    const std::string sleeper = tvx::FindExecutableOnPath("sleep");
    // Fatal: without a sleep executable there is no bystander child to start.
    ASSERT_FALSE(sleeper.empty());
    const tvx::DownloadResult result = Fetch(server.Url("/stall"), {}, [&] {
        // Gives up a while after the server began holding the transfer half-way, so only a
        // notification made while nothing arrives can see it.
        if (server.StallsStarted() == 0)
            return true;
        if (!stalledSince) {
            stalledSince = Clock::now();
            tvx::ChildProcess::StartStep step{};
            EXPECT_TRUE(bystander.Start({sleeper, "30"}, step));
        }
        return Clock::now() - *stalledSince < std::chrono::milliseconds(300);
    });
    EXPECT_EQ(result, tvx::DownloadResult::Cancelled) << reason;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_TRUE(bystander.Running());
    // Polled rather than checked once, because the server may only notice the closed connection
    // some time after Fetch has returned.
    EXPECT_TRUE(tvx::test::PollUntil([&] { return server.StalledClientsGone() == 1; }))
        << "the connection is closed when the transfer is cancelled";
    // The child would otherwise sleep for 30 s, so it is killed and reaped before the test ends.
    bystander.KillAndReap();
}

// Runs the same stalled transfer twice. First only the stall bound is short (1 s). Then only the
// total bound is short (1.5 s), with the stall bound raised to 60 s. Each bound on its own must
// end the transfer with Failed.
TEST_F(DownloadTest, StalledTransferEndsAtItsTimeBound) {
    // Two bytes, then nothing: libcurl measures the speed over its last few seconds, so a
    // larger first half would keep the average above the floor for longer.
    server.Serve("/stall", LocalHttpServer::StallHalfway("abcd"));
    tvx::DownloadLimits limits;
    limits.stallTimeoutMs = 1000;
    EXPECT_EQ(Fetch(server.Url("/stall"), limits), tvx::DownloadResult::Failed);
    // Without the bound this would hang until the server goes; a loaded machine may be slow.
    EXPECT_LT(took, std::chrono::seconds(20));
    // Raised far past the 20 s allowed here, so that only the 1500 ms total bound can end the
    // second run.
    limits.stallTimeoutMs = 60000;
    limits.totalTimeoutMs = 1500;
    EXPECT_EQ(Fetch(server.Url("/stall"), limits), tvx::DownloadResult::Failed);
    EXPECT_LT(took, std::chrono::seconds(20));
}

// A real TLS server (openssl s_server) with a certificate nobody vouches for.
class SelfSignedServer {
public:
    explicit SelfSignedServer(const ScratchFolder& scratch) {
        openssl_ = tvx::FindExecutableOnPath("openssl");
        if (openssl_.empty())
            return;
        key_ = (scratch / "key.pem").string();
        cert_ = (scratch / "cert.pem").string();
        // The file served at /a.zip. Its contents never matter, because the handshake must fail
        // before any body is sent.
        std::ofstream(scratch / "a.zip") << "would be an archive";
        tvx::ChildProcess make;
        tvx::ChildProcess::StartStep step{};
        if (!make.Start({openssl_, "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key_, "-out", cert_,
                         "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1"},
                        step))
            return;
        // Input is closed and the error output drained before the 30 s wait, so the child cannot
        // sit waiting for input or block on a full pipe.
        make.CloseInput();
        Drain(make);
        if (!make.Wait(std::chrono::seconds(30)) || make.ExitCode() != 0)
            return;
        // Zero if binding or the address lookup failed.
        port_ = FreePort();
        // -WWW serves files relative to the current folder: the child's folder is ours, so the
        // server is started from the scratch folder by changing into it for the start only.
        const fs::path previous = fs::current_path();
        fs::current_path(scratch / "");
        const bool started = server_.Start({openssl_, "s_server", "-quiet", "-accept",
                                            "127.0.0.1:" + std::to_string(port_), "-cert", cert_,
                                            "-key", key_, "-WWW"},
                                           step);
        // Restored whether or not the start succeeded, so the rest of the test runs from the
        // previous folder.
        fs::current_path(previous);
        if (!started)
            return;
        // Stops as soon as one connection succeeds; after 200 misses ready_ stays false.
        for (int attempt = 0; attempt < 200 && !ready_; ++attempt) {
            ready_ = Connects(port_);
            if (!ready_)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    // Only the s_server child needs stopping; the certificate child has already been waited for in
    // the constructor.
    ~SelfSignedServer() {
        if (server_.Running())
            server_.KillAndReap();
    }
    bool Ready() const { return ready_; }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    // Reads and discards the child's error output until ReadError returns zero or less.
    static void Drain(tvx::ChildProcess& child) {
        char buffer[1024];
        while (child.ReadError(buffer, sizeof buffer) > 0) {
        }
    }
    // Binds to port 0 on loopback so the system picks an unused port, reads the chosen port back
    // with getsockname, then closes the socket. Returns 0 if bind or getsockname fails.
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }
    // True once something accepts a TCP connection on the loopback port. Each probe opens and
    // closes its own socket.
    static bool Connects(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    std::string openssl_;
    std::string key_;
    std::string cert_;
    int port_ = 0;
    // Becomes true only after s_server accepts a connection; Ready() reports this value.
    bool ready_ = false;
    tvx::ChildProcess server_;
};

// The server speaks real TLS on loopback, and its certificate names the very IP in the URL. So the
// only way to fail is the untrusted certificate: the reason must mention a certificate, and
// nothing may be written.
TEST_F(DownloadTest, UntrustedCertificateFails) {
    SelfSignedServer tls(scratch);
    ASSERT_TRUE(tls.Ready()) << "openssl s_server did not start (scripts/setup installs openssl)";
    EXPECT_EQ(Fetch(tls.Url("/a.zip")), tvx::DownloadResult::Failed);
    EXPECT_NE(reason.find("certificate"), std::string::npos) << reason;
    EXPECT_EQ(Written(), "");
}

// Under umask 077 the file must come out at exactly 0600 with no extra bits. A second create at
// the same path must fail. A create at a symlink must also fail, without touching the link's
// target, and RemoveFile then removes only the link.
TEST(NewFileTest, CreatedExclusivelyWithExactModeAndNeverThroughALink) {
    ScratchFolder scratch{"tvx-download"};
    const std::string path = (scratch / "archive.zip").string();
    // The previous mask is put back right after the block, so later tests run with the process's
    // usual mask.
    const mode_t previousMask = ::umask(077);
    {
        tvx::UniqueFd fd = tvx::CreateNewFile(path, 0600);
        ASSERT_TRUE(fd.IsOpen());
        struct stat info {};
        ASSERT_EQ(::fstat(fd.Get(), &info), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    ::umask(previousMask);
    EXPECT_FALSE(tvx::CreateNewFile(path, 0600).IsOpen()) << "an existing file is never reused";

    const fs::path victim = scratch / "victim.txt";
    std::ofstream(victim) << "keep me";
    const std::string link = (scratch / "link.zip").string();
    fs::create_symlink(victim, link);
    EXPECT_FALSE(tvx::CreateNewFile(link, 0600).IsOpen());
    EXPECT_TRUE(tvx::RemoveFile(link));
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// TouchEmptyFile must create the stamp with a current time, within 5 s. After the time is set back
// 48 h and text is written in, it must renew the time and empty the file. Given a symlink, it must
// replace the link with a regular file and leave the target alone. A missing file has no time.
TEST(TouchEmptyFileTest, RenewsTheTimeAndReplacesALinkInsteadOfFollowingIt) {
    ScratchFolder scratch{"tvx-download"};
    const std::string stamp = (scratch / "x.stamp").string();
    ASSERT_TRUE(tvx::TouchEmptyFile(stamp, 0666));
    const auto first = tvx::FileModifiedMilliseconds(stamp);
    ASSERT_TRUE(first.has_value());
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_NEAR(static_cast<double>(*first), static_cast<double>(now), 5000.0);

    fs::last_write_time(stamp, fs::last_write_time(stamp) - std::chrono::hours(48));
    // The 48 h shift is checked with one hour of slack: 47 × 3600 × 1000 = 169,200,000 ms.
    ASSERT_LT(*tvx::FileModifiedMilliseconds(stamp), *first - 47 * 3600 * 1000LL);
    // Leftover text in the stamp must be dropped; the size check below expects 0 bytes.
    std::ofstream(stamp) << "left over";
    ASSERT_TRUE(tvx::TouchEmptyFile(stamp, 0666));
    EXPECT_GE(*tvx::FileModifiedMilliseconds(stamp), *first);
    EXPECT_EQ(fs::file_size(stamp), 0u);

    const fs::path victim = scratch / "victim.txt";
    std::ofstream(victim) << "keep me";
    const std::string linked = (scratch / "linked.stamp").string();
    fs::create_symlink(victim, linked);
    ASSERT_TRUE(tvx::TouchEmptyFile(linked, 0666));
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(linked)));
    EXPECT_FALSE(tvx::FileModifiedMilliseconds((scratch / "missing").string()).has_value());
}

} // namespace
