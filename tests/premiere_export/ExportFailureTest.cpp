// Exports that must fail, each with its reason on standard error, the host's books balanced,
// and nothing left beside the output but the encode log.

#include "tests/shared/DyingEncoder.h"
#include "tests/shared/EndToEnd.h"

namespace tvx::test::exporter {
namespace {

// How a case judges the scratch folder after the run, once the test's own scripts are removed from
// the listing. OnlyLog demands exactly clip.mov.log. NoTemporaryFiles accepts any names, but none
// may contain ".audio.", ".video." or "report".
enum class Leftovers {
    OnlyLog,          // the encode log, nothing else
    NoTemporaryFiles, // whatever the cut export wrote, but no temporary or report file
};

// One failing export: host arguments appended after the fixed base command, the encoder choice for
// TVX_FFMPEG, substrings that must each appear in the host's standard error, and the leftover
// rule.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    // TVX_FFMPEG: "" for the real one, "dying" for one that dies mid-way, "empty" for one that
    // takes the frames (raw, or those ffvantor encoded) and writes an empty output, reporting
    // success.
    const char* encoder;
    // Each text is looked up on its own with find, so their order in the output does not matter
    // and a fragment of a line is enough.
    std::vector<const char*> errorTexts;
    Leftovers leftovers;
};

// Lets gtest show a case by its name instead of printing the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// TearDown clears TVX_FFMPEG so that an encoder set by one case cannot carry over into the next
// case or into later tests in the same process.
class FailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// An ffmpeg that reads the frames, leaves the output empty and says it succeeded.
std::string WriteEmptyOutputEncoder(const ScratchFolder& scratch) {
    // When the arguments contain rawvideo or "-i pipe:0", the script drains standard input. The
    // loop `for last; do :; done` leaves the final argument in $last, which is truncated before
    // exiting 0. Any other call is handed to the real ffmpeg at TVX_FFMPEG_PATH.
    return WriteScript(scratch, "empty-ffmpeg",
                       "case \"$*\" in *rawvideo*|*\"-i pipe:0\"*)\n"
                       "  cat >/dev/null\n"
                       "  for last; do :; done\n"
                       "  : > \"$last\"\n"
                       "  exit 0;;\n"
                       "esac\n"
                       "exec " TVX_FFMPEG_PATH " \"$@\"\n");
}

TEST_P(FailureTest, FailsClearlyAndLeavesNothingBehind) {
    const FailureCase& c = GetParam();
    // Names of the scripts this test wrote into the scratch folder. They are erased from the
    // listing before the leftover check so they are not taken for export residue.
    std::set<std::string> own;
    // "dying" and "empty" write a script into the scratch folder. Any other non-empty string is
    // used as an encoder path as it stands, as EncoderMissing does. An empty string unsets
    // TVX_FFMPEG.
    if (std::string(c.encoder) == "dying") {
        setenv("TVX_FFMPEG", test::WriteDyingEncoder(scratch / "dying-ffmpeg").c_str(), 1);
        own.insert("dying-ffmpeg");
    } else if (std::string(c.encoder) == "empty") {
        setenv("TVX_FFMPEG", WriteEmptyOutputEncoder(scratch).c_str(), 1);
        own.insert("empty-ffmpeg");
    } else if (*c.encoder) {
        setenv("TVX_FFMPEG", c.encoder, 1);
    } else {
        unsetenv("TVX_FFMPEG");
    }
    // Base command: 24 frames at 320x180 into clip.mov. The case arguments follow it, so
    // OddSizeFor420 passes its 321x181 after these.
    std::vector<std::string> args = {"--out", scratch / "clip.mov", "--width", "320", "--height",
                                     "180",   "--frames",           "24"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunHost(args);
    // Guards the dereference on the next line; without it an empty optional would make
    // *run.exitCode undefined.
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(*run.exitCode, 1) << "failed, with the host's books balanced\n" << run.errors;
    for (const char* text : c.errorTexts) {
        EXPECT_NE(run.errors.find(text), std::string::npos) << "missing \"" << text << "\" in\n"
                                                            << run.errors;
    }
    // The listing also holds the scripts from the encoder dispatch, so those are erased first
    // using `own`.
    std::set<std::string> files = scratch.Names();
    for (const auto& name : own) {
        files.erase(name);
    }
    if (c.leftovers == Leftovers::OnlyLog) {
        EXPECT_EQ(files, std::set<std::string>{"clip.mov.log"});
    } else {
        // Only the name patterns are checked here, because a cancelled export may legitimately
        // leave its own output behind.
        for (const auto& name : files) {
            EXPECT_EQ(name.find(".audio."), std::string::npos) << name;
            EXPECT_EQ(name.find(".video."), std::string::npos) << name;
            EXPECT_EQ(name.find("report"), std::string::npos) << name;
        }
    }
}

using Args = std::vector<std::string>;
using Texts = std::vector<const char*>;

// The lambda turns each case's name into its test name. Cancel cases only check that the host
// printed an answer, and accept NoTemporaryFiles. OddSizeFor420 and MoreThanThirtyTwoChannels rely
// on their size or channel count being echoed in the error.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"EncoderMissing", Args{"--codec", "7", "--audio", "2"}, "/nonexistent/ffmpeg",
                    Texts{"event 3: Tessavox Error", "cannot run /nonexistent/ffmpeg",
                          "event 3: Tessavox Log File", "clip.mov.log", "export answered 20"},
                    Leftovers::OnlyLog},
        FailureCase{
            "EncoderDiesMidExport", Args{"--codec", "7", "--audio", "2"}, "dying",
            Texts{"event 3: Tessavox Error", "simulated encoder crash", "export answered 20"},
            Leftovers::OnlyLog},
        FailureCase{"EncoderWritesAnEmptyOutput", Args{"--codec", "7", "--audio", "2"}, "empty",
                    Texts{"event 3: Tessavox Error: The render ended but its output file is empty",
                          "export answered 20"},
                    Leftovers::OnlyLog},
        FailureCase{"FrameWithoutPixels", Args{"--codec", "7", "--audio", "2", "--null-frame", "1"},
                    "",
                    Texts{"event 3: Tessavox Error: Render frame error : the host handed over a "
                          "frame without pixels",
                          "export answered 20"},
                    Leftovers::OnlyLog},
        FailureCase{"OddSizeFor420",
                    Args{"--codec", "1", "--width", "321", "--height", "181", "--audio", "2"}, "",
                    Texts{"cannot be odd", "export answered 20"}, Leftovers::OnlyLog},
        FailureCase{"CancelFromTheProgressSuite",
                    Args{"--codec", "7", "--audio", "2", "--cancel-at-progress", "1"}, "",
                    Texts{"export answered"}, Leftovers::NoTemporaryFiles},
        FailureCase{"CancelDuringTheFrames",
                    Args{"--codec", "7", "--audio", "2", "--cancel-at-frame", "6"}, "",
                    Texts{"export answered -200"}, Leftovers::NoTemporaryFiles},
        FailureCase{
            "CancelWhilePaused",
            Args{"--codec", "7", "--audio", "2", "--pause-at-frame", "6", "--cancel-while-paused"},
            "", Texts{"export answered -200"}, Leftovers::NoTemporaryFiles},
        FailureCase{"FrameSmallerThanTheExport",
                    Args{"--codec", "7", "--audio", "2", "--deliver-size", "160x90"}, "",
                    Texts{"Render frame error", "160 x 90", "export answered 20"},
                    Leftovers::OnlyLog},
        FailureCase{"TooFewRowBytes",
                    Args{"--codec", "7", "--audio", "0", "--report-row-bytes", "100"}, "",
                    Texts{"row bytes", "export answered 20"}, Leftovers::OnlyLog},
        FailureCase{"AudioLargestBlockOfZero",
                    Args{"--codec", "7", "--audio", "2", "--max-blip", "0"}, "",
                    Texts{"Audio error", "export answered 20"}, Leftovers::OnlyLog},
        FailureCase{
            "AudioReadFails",
            Args{"--codec", "7", "--audio", "2", "--max-blip", "500", "--fail-audio-read", "2"}, "",
            Texts{"Audio result", "export answered 20"}, Leftovers::OnlyLog},
        FailureCase{"AudioRendererRefused",
                    Args{"--codec", "7", "--audio", "2", "--fail-audio-renderer"}, "",
                    Texts{"no audio renderer", "export answered 20"}, Leftovers::OnlyLog},
        FailureCase{"MoreThanThirtyTwoChannels", Args{"--codec", "7", "--audio", "40"}, "",
                    Texts{"40 channels", "export answered 20"}, Leftovers::OnlyLog},
        FailureCase{"NoTicksPerAudioSample",
                    Args{"--codec", "7", "--audio", "2", "--ticks-per-second", "1000"}, "",
                    Texts{"Audio error", "export answered 20"}, Leftovers::OnlyLog}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies the plug-in alone into scratch/plugin and narrows PATH. The export must then fail with
// exit code 1, say that ffmpeg wasn't found, and leave only the log next to the plug-in folder.
TEST(EncoderFolderTest, PluginWithoutItsEncoderSaysSoAndLeavesTheLog) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    // The plug-in alone in a folder, no encoder beside it.
    fs::create_directories(scratch.Path() / "plugin");
    fs::copy_file(std::string(TVX_BIN_DIR) + "/TessavoxPPME.so",
                  scratch.Path() / "plugin/TessavoxPPME.so");
    // PATH is saved as an empty string when unset, so that it can be restored after the run.
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", "/usr/bin:/bin", 1); // no ffvantor on the search path either
    const auto run =
        RunHost({"--plugin", scratch / "plugin/TessavoxPPME.so", "--out", scratch / "clip.mov",
                 "--codec", "7", "--width", "160", "--height", "90", "--frames", "4"});
    // PATH is restored before the first ASSERT, so a failed assertion returning early cannot leave
    // the narrowed PATH for later tests.
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(*run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("ffmpeg wasn't found"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("export answered 20"), std::string::npos) << run.errors;
    // "plugin" is the folder made above; anything beyond it and the log counts as residue.
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"clip.mov.log", "plugin"}));
}

// An export the user cancelled before its first frame has not failed and wrote nothing: the
// host hears the cancel, no error, and nothing is left beside the output (an encode log only
// when logs are on).
struct StopCase {
    const char* name;
    std::vector<std::string> args;
    // Whether the test turns logs on before the run; the expected folder contents depend on it.
    bool writeLog;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedBeforeTheFirstFrameTest : public ::testing::TestWithParam<StopCase> {
protected:
    // Clears TVX_FFMPEG so the real encoder is used in every stop case.
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// A stop before the first frame must answer -200 and print neither an error nor a log-file notice.
// The folder must hold only the log, and only when logs are on.
TEST_P(StoppedBeforeTheFirstFrameTest, IsNoFailureAndLeavesNothing) {
    const StopCase& c = GetParam();
    if (c.writeLog) {
        WriteLogOn(scratch);
    }
    std::vector<std::string> args = {"--out", scratch / "stop.mov", "--codec",
                                     "7",     "--frames",           "24"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunHost(args);
    EXPECT_NE(run.errors.find("export answered -200"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Tessavox Error"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Tessavox Log File"), std::string::npos) << run.errors;
    if (c.writeLog) {
        // ASSERT keeps ReadFile from running when the log is missing.
        ASSERT_EQ(scratch.Names(), std::set<std::string>{"stop.mov.log"});
        const std::string log = ReadFile(scratch / "stop.mov.log");
        EXPECT_NE(log.find("stopped before its first frame"), std::string::npos) << log;
    } else {
        // gtest evaluates the streamed message only on failure, so begin() is dereferenced only
        // when the set is non-empty.
        EXPECT_TRUE(scratch.Names().empty()) << *scratch.Names().begin();
    }
}

// Cancelling at frame 0 or at the first progress call both count as a stop before the first frame.
// Only the silent case turns logs on, so only it expects the log with its stop line.
INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedBeforeTheFirstFrameTest,
    ::testing::Values(
        StopCase{"AtTheFirstFrame", Args{"--audio", "2", "--cancel-at-frame", "0"}, false},
        StopCase{"DuringTheSound", Args{"--audio", "2", "--cancel-at-progress", "1"}, false},
        StopCase{"SilentAtTheFirstFrameWithLog", Args{"--audio", "0", "--cancel-at-frame", "0"},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
