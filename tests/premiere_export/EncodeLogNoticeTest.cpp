// What the host learns of a failed export's log and of its cause: the log goes only to a folder
// the user gave (beside the output, or the settings folder), the notice names a log only once it
// was written and says why when it could not be, and the host's error carries the reason of the
// failure.

#include "tests/shared/DyingEncoder.h"
#include "tests/shared/EndToEnd.h"
#include "tests/shared/SmallDisk.h"

namespace tvx::test::exporter {
namespace {

const std::string kLogFileEvent = "event 3: Tessavox Log File: ";
const std::string kErrorEvent = "event 3: Tessavox Error: ";

// The text of the host's last event of that kind, up to the host's next line; "" when none came.
std::string LastEvent(const std::string& errors, const std::string& kind) {
    const size_t at = errors.rfind(kind);
    if (at == std::string::npos)
        return {};
    const size_t from = at + kind.size();
    const size_t next = errors.find("\ntvx-ppro-host: ", from);
    return errors.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

const std::vector<std::string> kSmallExport = {"--codec",  "7",  "--width",  "160",
                                               "--height", "90", "--frames", "2"};

// The test host with the given environment changes, in a working folder of its own.
test::ProgramResult RunHostIn(const std::string& folder, const std::vector<std::string>& env,
                              const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/env", "-C", folder};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(std::string(TVX_BIN_DIR) + "/tvx-ppro-host");
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), kSmallExport.begin(), kSmallExport.end());
    return test::RunProgram(argv, std::chrono::seconds(300));
}

struct NoHomeCase {
    const char* name;
    std::vector<std::string> env;
    const char* refusal; // "frame rate" or "folder"
    const char* reason;  // what the host's error says after "Launch export error : " or alone
};

void PrintTo(const NoHomeCase& c, std::ostream* os) {
    *os << c.name;
}

class NoSettingsFolderTest : public ::testing::TestWithParam<NoHomeCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// A render service without a home: a refused export says why, and writes no file, neither in the
// working folder nor anywhere else.
TEST_P(NoSettingsFolderTest, RefusedExportWritesNoFileAnywhere) {
    const NoHomeCase& c = GetParam();
    fs::create_directories(scratch.Path() / "cwd");
    fs::create_directories(scratch.Path() / "out");
    std::vector<std::string> args;
    if (std::string(c.refusal) == "frame rate")
        args = {"--out", scratch / "out/clip.mov", "--fps", "0"};
    else
        args = {"--out", scratch / "missing/clip.mov"};
    const auto run = RunHostIn(scratch / "cwd", c.env, args);
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(LastEvent(run.errors, kErrorEvent).rfind(c.reason, 0), 0u) << run.errors;
    EXPECT_EQ(run.errors.find(kLogFileEvent), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("LastLog.txt"), std::string::npos) << run.errors;
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "cwd"));
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "out"));
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "config"));
}

const std::vector<std::string> kNoHome = {"-u", "HOME", "-u", "XDG_CONFIG_HOME"};
const std::vector<std::string> kRelativeHome = {"-u", "XDG_CONFIG_HOME", "HOME=home"};

INSTANTIATE_TEST_SUITE_P(
    Homes, NoSettingsFolderTest,
    ::testing::Values(NoHomeCase{"NoHomeNoFrameRate", kNoHome, "frame rate",
                                 "Launch export error : The export has no usable frame rate"},
                      NoHomeCase{"RelativeHomeNoFrameRate", kRelativeHome, "frame rate",
                                 "Launch export error : The export has no usable frame rate"},
                      NoHomeCase{"NoHomeMissingFolder", kNoHome, "folder",
                                 "Cannot write into the output folder"},
                      NoHomeCase{"RelativeHomeMissingFolder", kRelativeHome, "folder",
                                 "Cannot write into the output folder"}),
    [](const auto& info) { return std::string(info.param.name); });

class EncodeLogNoticeTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// Refused before its launch, the export tells the host why, and where its log is: in the settings
// folder, holding that reason.
TEST_F(EncodeLogNoticeTest, RefusedExportTellsTheHostWhyAndWhereItsLogIs) {
    std::vector<std::string> args = {"--out", scratch / "clip.mov", "--fps", "0"};
    args.insert(args.end(), kSmallExport.begin(), kSmallExport.end());
    const auto run = RunHost(args);
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(LastEvent(run.errors, kErrorEvent),
              "Launch export error : The export has no usable frame rate")
        << run.errors;
    const std::string log = scratch / "config/Orvalen/Tessavox/LastLog.txt";
    EXPECT_NE(LastEvent(run.errors, kLogFileEvent).find("log file avalaible at : \n" + log),
              std::string::npos)
        << run.errors;
    EXPECT_NE(ReadFile(log).find("The export has no usable frame rate"), std::string::npos);
    EXPECT_TRUE(scratch.Names().empty());
}

// A settings folder that cannot be made (its parent is a file): the host's error is still the
// export's own cause, and the notice says why there is no log.
TEST_F(EncodeLogNoticeTest, LogThatCannotBeOpenedLeavesTheCauseAsTheHostsError) {
    std::ofstream(scratch / "afile") << "a file\n";
    fs::create_directories(scratch.Path() / "cwd");
    const auto run =
        RunHostIn(scratch / "cwd", {"XDG_CONFIG_HOME=" + (scratch / "afile/below").string()},
                  {"--out", scratch / "clip.mov", "--fps", "0"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(LastEvent(run.errors, kErrorEvent),
              "Launch export error : The export has no usable frame rate")
        << run.errors;
    EXPECT_EQ(LastEvent(run.errors, kLogFileEvent),
              "Error occured while encoding, the log file could not be written : \n" +
                  (scratch / "afile/below/Orvalen/Tessavox/LastLog.txt").string() +
                  "\r\nNot a directory")
        << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"afile", "cwd"}));
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "cwd"));
}

// A disk that fills during the export (another program took the space) leaves no room for the
// encode log: the notice says so and why, and names no log as available; no empty or cut log is
// left behind.
TEST_F(EncodeLogNoticeTest, LogThatCannotBeWrittenOnAFullDiskIsNotNamed) {
    const std::string disk = scratch / "disk";
    fs::create_directories(disk);
    // The video encoder takes a few frames, fills the disk, says much and dies.
    setenv("TVX_FFMPEG", WriteDiskFillingEncoder(scratch / "filling-ffmpeg", disk).c_str(), 1);
    std::vector<std::string> host = {std::string(TVX_BIN_DIR) + "/tvx-ppro-host", "--out",
                                     disk + "/clip.mov", "--audio", "2"};
    host.insert(host.end(), kSmallExport.begin(), kSmallExport.end());
    const std::string listing = scratch / "listing";
    const auto run = test::RunProgram(test::OnSmallDisk(disk, "2m", listing, host));
    if (!fs::exists(listing))
        GTEST_SKIP() << "no file system of its own can be mounted here: " << run.errors;
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(LastEvent(run.errors, kLogFileEvent),
              "Error occured while encoding, the log file could not be written : \n" + disk +
                  "/clip.mov.log\r\nNo space left on device")
        << run.errors;
    EXPECT_NE(LastEvent(run.errors, kErrorEvent).find("Video Encoding"), std::string::npos)
        << run.errors;
    const std::string left = ReadFile(listing);
    EXPECT_EQ(left.find("clip.mov.log"), std::string::npos) << left;
    EXPECT_EQ(left.find("clip.mov\n"), std::string::npos) << left;
}

} // namespace
} // namespace tvx::test::exporter
