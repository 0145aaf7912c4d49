/*
 * Tests the encoder probe, which looks for an executable named ffvantor in the plug-in's folder,
 * then on PATH, then in a default shared folder. At each location it runs the program, checks the
 * first line of its banner and its version, and records the result text, location, command and one
 * finding per location. Each case places a copy of the test child, driven by a ".behaviour" file
 * beside it, and narrows PATH. The fixture puts PATH and the current folder back afterwards. One
 * probe instance is shared by the whole process.
 */
#include "core/runner/TestFFmpeg.h"

#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/util/Quote.h"
#include "tests/shared/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tvx::test::ScratchFolder;

// A folder as the probe takes it: ending with a separator.
wxString FolderText(const ScratchFolder& folder) {
    // The probe builds paths by appending "ffvantor" to this text, so the separator matters:
    // "/tmp/x" becomes "/tmp/x/" and then "/tmp/x/ffvantor".
    return wxString::FromUTF8(folder.Path().string() + "/");
}

// Puts a scripted "ffvantor" into folder: behaviour is "print <code>\n<text>", "silent <code>"
// or "hang\n<text>" (see tvx_test_child).
void PlaceEncoder(const fs::path& folder, const std::string& behaviour) {
    const fs::path encoder = folder / "ffvantor";
    // Overwriting lets a test place a new behaviour into a folder that already holds an encoder.
    fs::copy_file(TVX_TEST_CHILD, encoder, fs::copy_options::overwrite_existing);
    // The temporary stream is closed at the end of the statement, so the behaviour file is
    // complete before any probe runs it; binary mode keeps its text byte for byte.
    std::ofstream(encoder.string() + ".behaviour", std::ios::binary) << behaviour;
}

qmErrorHandler Reporter() {
    qmErrorHandler handler("", "Tessavox Error");
    handler.SetQuiet(true);
    return handler;
}

// Keeps PATH and the current folder as they were.
class ProbeTest : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // An unset PATH is saved as empty, so TearDown restores it as an empty variable.
        savedPath = path ? path : "";
        savedFolder = fs::current_path();
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        fs::current_path(savedFolder);
    }
    std::unique_ptr<TestFFmpeg> Probe(const wxString& local) {
        auto probe = std::make_unique<TestFFmpeg>(local, reporter);
        // Points the last fallback at a per-test scratch folder, so no installed encoder is ever
        // found there.
        probe->defaultMediaCoreFolder = FolderText(defaultFolder);
        return probe;
    }

    qmErrorHandler reporter = Reporter();
    ScratchFolder defaultFolder{"tvx-probe"};
    std::string savedPath;
    fs::path savedFolder;
};

struct BannerCase {
    const char* name;
    std::string behaviour;
    bool passes;
    // versionText and packedVersion are what the probe derived from the banner's first line, even
    // when the location is rejected.
    const char* resultText; // empty: "<path> wasn't found or doesn't work"
    bool versionOk;
    const char* versionText;
    uint64_t packedVersion;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.name;
}

class ProbeBanner : public ProbeTest, public testing::WithParamInterface<BannerCase> {};

TEST_P(ProbeBanner, AcceptsOnlyOurEncoderAtARecentVersion) {
    const BannerCase& c = GetParam();
    ScratchFolder local{"tvx-probe"};
    PlaceEncoder(local.Path(), c.behaviour);
    auto probe = Probe(FolderText(local));
    const std::string name = c.name;
    // Chosen by case name: these two encoders never release their output, so only they get the 500
    // ms probeWait.
    const bool holdsOn = name == "NeverExits" || name == "LeavesAProcessHoldingItsOutput";
    // Only an encoder that never lets go gets a short bound; one that answers keeps the usual
    // wait, which a loaded machine may need to start it.
    if (holdsOn)
        probe->probeWait = 500ms;
    // A PATH that names only a missing folder keeps any other encoder out of the result.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(probe->TryEncoderLocation(FolderText(local), "Local"), c.passes);
    EXPECT_EQ(probe->lastResult, c.passes);
    const wxString path = FolderText(local) + "ffvantor";
    const wxString expectedText =
        *c.resultText ? wxString::FromUTF8(c.resultText) : path + " wasn't found or doesn't work";
    if (holdsOn) {
        // Only the start of the text is fixed for a bounded wait.
        EXPECT_TRUE(probe->resultText.StartsWith(expectedText)) << probe->resultText;
    } else {
        EXPECT_EQ(probe->resultText, expectedText);
    }
    EXPECT_EQ(probe->versionOk, c.versionOk);
    EXPECT_EQ(probe->encoderVersionText, c.versionText);
    EXPECT_EQ(probe->packedVersion, c.packedVersion);
    // The command that was tried is recorded quoted, whether or not the location passed.
    EXPECT_EQ(probe->testedCommand, Quote(path));
    // Only an executable that passed both tests may be the one the sessions run.
    EXPECT_EQ(probe->foundFolder, c.passes ? FolderText(local) : wxString());
    EXPECT_EQ(probe->locationText, c.passes ? "Local (" + FolderText(local) + ")" : wxString());
}

INSTANTIATE_TEST_SUITE_P(
    Banners, ProbeBanner,
    testing::Values(
        BannerCase{"Passes", "print 1\nffvantor version 4.1-103 Copyright\nbuilt with gcc\n", true,
                   "ffvantor version 4.1-103 Copyright", true, "4.1.103", 4001103000ULL},
        BannerCase{"PassesWithExitZero", "print 0\nffvantor version 4.2\r\nmore\n", true,
                   "ffvantor version 4.2", true, "4.2", 4002000000ULL},
        BannerCase{"WrongCase", "print 1\nFFVantor version 4.1-103\n", false,
                   "FFVantor version 4.1-103", false, "", 0},
        BannerCase{"YearIsNoVersion", "print 1\nffvantor version 3.9 built 2024\n", false,
                   "ffvantor version 3.9 built 2024", false, "4", 4000000000ULL},
        BannerCase{"TooOld", "print 1\nffvantor version 4.1\n", false, "ffvantor version 4.1",
                   false, "4.1", 4001000000ULL},
        BannerCase{"NoOutput", "silent 1\n", false, "", false, "", 0},
        BannerCase{"NeverExits", "hang\nffvantor version 4.1-103\n", false, "", false, "", 0},
        // Exits, but a process it started keeps its output open: bounded all the same.
        BannerCase{"LeavesAProcessHoldingItsOutput", "orphan 1\nffvantor version 4.1-103\n", false,
                   "", false, "", 0}),
    [](const testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

struct VersionCase {
    const char* name;
    const char* line;
    const char* versionText;
    uint64_t packed;
    bool ok;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.name;
}

class ProbeVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ProbeVersion, PacksTheVersionOfTheFirstLine) {
    // TestVersion reads only the given line; nothing is run.
    TestFFmpeg probe("", Reporter());
    probe.TestVersion(GetParam().line);
    EXPECT_EQ(probe.encoderVersionText, GetParam().versionText);
    EXPECT_EQ(probe.packedVersion, GetParam().packed);
    EXPECT_EQ(probe.versionOk, GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ProbeVersion,
    testing::Values(
        VersionCase{"Dialect", "ffvantor version 4.1-103", "4.1.103", 4001103000ULL, true},
        VersionCase{"Patch", "ffvantor version 4.1.1", "4.1.1", 4001001000ULL, true},
        VersionCase{"Short", "ffvantor version 4.1", "4.1", 4001000000ULL, false},
        VersionCase{"FourParts", "ffvantor version 4.1.0.103", "4.1.0.103", 4001000000ULL, false},
        VersionCase{"FinalDot", "ffvantor version 4.1.103.", "4.1.103", 4001000103ULL, true},
        VersionCase{"Minor", "ffvantor version 4.2", "4.2", 4002000000ULL, true},
        VersionCase{"FiveDots", "ffvantor version 4.1.2.3.4.5", "4.1.2.3.4", 4001002003ULL, true},
        VersionCase{"NoFour", "ffvantor version 3.0", "", 0, false},
        VersionCase{"AtMostTwentyCharacters", "ffvantor 4.123456789012345678901",
                    "4.123456789012345678", 4000000000ULL, false}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(ProbeTest, RealEncoderPassesBesideThePlugin) {
    // The real encoder built in TVX_BIN_DIR, found as the local one while PATH is blocked.
    auto probe = Probe(wxString::FromUTF8(TVX_BIN_DIR "/"));
    setenv("PATH", "/nonexistent", 1);
    ASSERT_TRUE(probe->CheckEncoderOnce()) << probe->resultText;
    EXPECT_EQ(probe->locationText, wxString::FromUTF8("Local (" TVX_BIN_DIR "/)"));
    EXPECT_EQ(probe->encoderVersionText, "4.1.103");
    EXPECT_EQ(probe->encoderCommand, Quote(wxString::FromUTF8(TVX_BIN_DIR "/ffvantor")));
    EXPECT_TRUE(probe->resultText.StartsWith("ffvantor version 4.1-103")) << probe->resultText;
}

TEST_F(ProbeTest, HostModuleFolderFindsTheEncoderBuiltBesideIt) {
    // The test program, like a plug-in, lands in the output folder beside ffvantor.
    ScratchFolder config{"tvx-probe"};
    // The fixture does not restore XDG_CONFIG_HOME, so the test unsets it itself at the end.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    setenv("PATH", "/nonexistent", 1);
    tvxHost host(4, true);
    // The host must report the folder of the running module; the probe then uses that folder as
    // its local location.
    ASSERT_FALSE(host.moduleFolder.empty());
    auto probe = Probe(host.moduleFolder);
    EXPECT_TRUE(probe->CheckEncoderOnce()) << probe->resultText;
    EXPECT_EQ(probe->locationText, "Local (" + host.moduleFolder + ")");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ProbeTest, FolderWithQuotesAndAccentsRunsTheRightProgram) {
    ScratchFolder base{"tvx-probe"};
    // A folder name with accented characters, quotes and a trailing backslash checks that the
    // quoted command still runs this exact file.
    const fs::path odd = base.Path() / "caf\xC3\xA9 \"Q\" \\";
    fs::create_directories(odd);
    PlaceEncoder(odd, "print 1\nffvantor version 4.1-103 odd\n");
    setenv("PATH", "/nonexistent", 1);
    const wxString folder = wxString::FromUTF8(odd.string() + "/");
    auto probe = Probe(folder);
    ASSERT_TRUE(probe->CheckEncoderOnce()) << probe->resultText;
    EXPECT_EQ(probe->resultText, "ffvantor version 4.1-103 odd");
    EXPECT_EQ(probe->encoderCommand, Quote(folder + "ffvantor"));
}

TEST_F(ProbeTest, FallsBackToTheFirstEncoderOnPathNeverTheCurrentFolder) {
    ScratchFolder local{"tvx-probe"}, current{"tvx-probe"}, first{"tvx-probe"}, second{"tvx-probe"};
    // The local encoder's banner has the wrong case, so it is rejected and the search moves on to
    // PATH.
    PlaceEncoder(local.Path(), "print 1\nFFVantor version 4.1-103\n");
    // A passing encoder in the current folder and behind relative PATH entries must be ignored.
    PlaceEncoder(current.Path(), "print 1\nffvantor version 4.1-103 (current folder)\n");
    fs::current_path(current.Path());
    PlaceEncoder(first.Path(), "print 1\nffvantor version 4.1-103 (first on PATH)\n");
    PlaceEncoder(second.Path(), "print 1\nffvantor version 4.1-103 (second on PATH)\n");
    // The empty, "." and "relative" entries would reach the current folder or relative paths and
    // must be skipped; local/empty does not exist; first comes before second, so first must win.
    const std::string path = ":.:relative:" + (local.Path() / "empty").string() + ":" +
                             first.Path().string() + ":" + second.Path().string();
    setenv("PATH", path.c_str(), 1);

    auto probe = Probe(FolderText(local));
    ASSERT_TRUE(probe->CheckEncoderOnce());
    EXPECT_EQ(probe->resultText, "ffvantor version 4.1-103 (first on PATH)");
    // Locations found on PATH are labelled "OS" with the folder that held the encoder.
    EXPECT_EQ(probe->locationText, "OS (" + FolderText(first) + ")");
    EXPECT_EQ(probe->encoderCommand, Quote(FolderText(first) + "ffvantor"));
}

TEST_F(ProbeTest, FallsBackToTheSharedFolderLast) {
    ScratchFolder local{"tvx-probe"};
    setenv("PATH", "/nonexistent", 1);
    // Local is empty and PATH is blocked, so only the default folder is left.
    PlaceEncoder(defaultFolder.Path(), "print 1\nffvantor version 4.1-103 shared\n");
    auto probe = Probe(FolderText(local));
    ASSERT_TRUE(probe->CheckEncoderOnce());
    EXPECT_EQ(probe->locationText, "Default MediaCore (" + FolderText(defaultFolder) + ")");
    EXPECT_EQ(probe->encoderCommand, Quote(FolderText(defaultFolder) + "ffvantor"));
}

TEST_F(ProbeTest, NothingFoundLeavesTheLastAttemptsTextAndABareCommand) {
    ScratchFolder local{"tvx-probe"};
    // A rejected encoder at "Local" is not run later either.
    PlaceEncoder(local.Path(), "print 1\nffvantor version 3.9 built 2024\n");
    setenv("PATH", "/nonexistent", 1);
    auto probe = Probe(FolderText(local));
    EXPECT_FALSE(probe->CheckEncoderOnce());
    EXPECT_FALSE(probe->found);
    EXPECT_FALSE(probe->lastResult);
    // resultText comes from the last location tried, the empty default folder.
    EXPECT_EQ(probe->resultText, "file doesn't exists !");
    EXPECT_EQ(probe->foundFolder, "");
    EXPECT_EQ(probe->locationText, "");
    // With nothing found the command is the bare quoted name; a runner given that name must not
    // run a copy in the current folder.
    EXPECT_EQ(probe->encoderCommand, Quote("ffvantor"));
}

// A loaded machine runs the probe runner's reader late: the banner is still read, however long
// after the encoder ended, and the encoder found.
TEST_F(ProbeTest, ReaderTheSystemRunsLateStillFindsAWorkingEncoder) {
    ScratchFolder local{"tvx-probe"};
    PlaceEncoder(local.Path(), "print 1\nffvantor version 4.1-103 late\n");
    setenv("PATH", "/nonexistent", 1);
    auto probe = Probe(FolderText(local));
    bool firstRead = true;
    // The hook delays only the first read, by 1.5 s, long after the encoder has printed and
    // exited.
    probe->beforeEachRead = [&firstRead] {
        // Long after the encoder printed its banner and ended.
        if (std::exchange(firstRead, false))
            std::this_thread::sleep_for(1500ms);
    };
    ASSERT_TRUE(probe->CheckEncoderOnce()) << probe->resultText;
    EXPECT_EQ(probe->resultText, "ffvantor version 4.1-103 late");
    EXPECT_EQ(probe->locationText, "Local (" + FolderText(local) + ")");
}

// What a probe that found nothing saw at each location, for the render's log.
TEST_F(ProbeTest, FindingsSayWhatEachLocationShowed) {
    ScratchFolder local{"tvx-probe"};
    PlaceEncoder(local.Path(), "silent 3\n");
    setenv("PATH", "/nonexistent", 1);
    PlaceEncoder(defaultFolder.Path(), "print 1\nffvantor version 3.9\n");
    auto probe = Probe(FolderText(local));
    EXPECT_FALSE(probe->CheckEncoderOnce());
    // One finding per location, in search order, as "Label (folder): text". The OS folder is empty
    // because nothing was found on PATH; the default folder shows the banner of its too-old
    // encoder.
    const std::vector<wxString> expected = {
        "Local (" + FolderText(local) + "): " + FolderText(local) +
            "ffvantor wasn't found or doesn't work (it printed nothing and ended with exit "
            "code 3)",
        "OS (): file doesn't exists !",
        "Default MediaCore (" + FolderText(defaultFolder) + "): ffvantor version 3.9"};
    EXPECT_EQ(probe->locationFindings, expected);
}

TEST_F(ProbeTest, FindingOfAnExecutableThatCannotStartSaysWhy) {
    ScratchFolder local{"tvx-probe"};
    // A text file without execute permission exists at the path but cannot be started.
    std::ofstream(local.Path() / "ffvantor") << "not a program";
    fs::permissions(local.Path() / "ffvantor", fs::perms::owner_read | fs::perms::owner_write);
    setenv("PATH", "/nonexistent", 1);
    auto probe = Probe(FolderText(local));
    EXPECT_FALSE(probe->TryEncoderLocation(FolderText(local), "Local"));
    // The result text the help panel shows stays the same as for one that printed nothing.
    EXPECT_EQ(probe->resultText, FolderText(local) + "ffvantor wasn't found or doesn't work");
    ASSERT_EQ(probe->locationFindings.size(), 1u);
    EXPECT_TRUE(probe->locationFindings[0].StartsWith(
        "Local (" + FolderText(local) + "): " + FolderText(local) +
        "ffvantor wasn't found or doesn't work (it could not be started: "))
        << probe->locationFindings[0];
}

TEST_F(ProbeTest, ProbesOnlyOnce) {
    ScratchFolder local{"tvx-probe"};
    setenv("PATH", "/nonexistent", 1);
    auto probe = Probe(FolderText(local));
    // First probe with nothing installed; its answer is kept.
    EXPECT_FALSE(probe->CheckEncoderOnce());
    // Installed afterwards: the process keeps its first answer.
    PlaceEncoder(local.Path(), "print 1\nffvantor version 4.1-103\n");
    // The encoder installed meanwhile is not looked at, and the first text stays.
    EXPECT_FALSE(probe->CheckEncoderOnce());
    EXPECT_EQ(probe->resultText, "file doesn't exists !");
}

TEST(ProbeInstance, FirstCallerDecidesForTheProcess) {
    qmErrorHandler reporter = Reporter();
    // The first call creates the process-wide probe; the second returns that same object and
    // ignores its folder.
    TestFFmpeg* first = GetTestFFmpeg("/first/", reporter);
    TestFFmpeg* second = GetTestFFmpeg("/second/", reporter);
    EXPECT_EQ(first, second);
    // The plug-in folder stays the one the first caller passed.
    EXPECT_EQ(second->pluginFolder, "/first/");
}

} // namespace
