// Marker multi-render end to end: tvx-ppro-host exports a sequence with markers through the
// plug-in and the real encoder, one file per marked range; ffprobe and ffmpeg read them back.

#include "tests/shared/EndToEnd.h"

#include <cstdint>
#include <map>

namespace tvx::test::exporter {
namespace {

// The test host's default time base at 24 frames per second: ticks of one frame.
constexpr std::int64_t kFrame = 254016000000 / 24;
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Marker times are whole frames when bare and ticks when followed by t, so this spells a tick
// count in the --markers syntax.
std::string Ticks(std::int64_t ticks) {
    return std::to_string(ticks) + "t";
}

// Every marker case at once, in the host's order.
std::string ScenarioMarkers() {
    // Each marker is name@start+duration, separated by commas. These 17 markers give the counts
    // checked below: 16 with an underscore, one merged double (_M), one identical double (_B), one
    // corrected duration (_X), and 12 output files.
    return std::string("_A@2+4,") +                    // A: frames 2..5
           "_A@" + Ticks(2 * kFrame + 1) + "+4," +     // one tick later, off the tens: A_1
           "_M@" + Ticks(10 * kFrame - 1) + "+3," +    // doubled one tick early ...
           "_M@10+3," +                                // ... merged: M starts at 10
           "_B@14+2,_B@14+2," +                        // identical: one range and a double
           "C@16+2," +                                 // no underscore: rejected
           "_D@-1t+2," +                               // one tick before the start: in
           "_Late@" + Ticks(48 * kFrame + 1) + "+2," + // one tick past the end: out
           "_X@20+" + Ticks(3 * kFrame - 1) + "," +    // one tick short: corrected
           "_Y@24+3," +                                // whole frames: as is
           "_E@28+2," +                                // ...
           "_Z@30+0," +                                // no duration: rejected
           "_E@40+2," +                                // repeated name
           "_a/b@32+1,_ab@33+1," +                     // names that clean alike
           "_@34+1";                                   // a name that cleans to nothing
}

// Writes the settings file under the scratch folder's config tree with writeLog=1, which makes
// every output file get a .log beside it.
void TurnOnTheEncodeLog(const ScratchFolder& scratch) {
    const fs::path folder = scratch.Path() / "config" / "Orvalen" / "Tessavox";
    fs::create_directories(folder);
    std::ofstream(folder / "Config.ini") << "writeLog=1\nversion=11202\n";
}

// 48 frames at 24 fps into clip.mov, with workflowRenderMarkers=1 turning on the marker scan. Each
// range's file takes that base name with the cleaned marker name before the extension, for example
// clipA.mov.
std::vector<std::string> ExportArgs(const ScratchFolder& scratch, const std::string& markers,
                                    std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--out",     scratch / "clip.mov",
                                     "--codec",   "1",
                                     "--width",   std::to_string(kWidth),
                                     "--height",  std::to_string(kHeight),
                                     "--fps",     "24",
                                     "--frames",  "48",
                                     "--set",     "workflowRenderMarkers=1",
                                     "--markers", markers};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct ExpectedFile {
    int frames;
    std::uint32_t firstFrame; // the sequence frame the file starts with
};

class MarkerExportTest : public ::testing::Test {
protected:
    // Clears TVX_FFMPEG so that no encoder override from the environment applies and the exporter
    // runs its real encoder.
    void SetUp() override { unsetenv("TVX_FFMPEG"); }

    // Compares the whole folder listing, so a stray file, such as a failed range's output or a
    // plain clip.mov, fails the test. Each file's frame count, and the frame number drawn into its
    // first picture, then show which sequence frames it holds.
    void ExpectFiles(const std::map<std::string, ExpectedFile>& expected, bool withLogs) {
        std::set<std::string> names;
        for (const auto& [name, file] : expected) {
            names.insert(name);
            if (withLogs) {
                names.insert(name + ".log");
            }
        }
        EXPECT_EQ(scratch.Names(), names);
        for (const auto& [name, file] : expected) {
            SCOPED_TRACE(name);
            const auto video = StreamsOfType(Probe(scratch / name, scratch), "video");
            ASSERT_EQ(video.size(), 1u);
            EXPECT_EQ(video[0].at("nb_frames"), std::to_string(file.frames));
            EXPECT_EQ(ReadFrame(scratch / name, 0, kWidth, kHeight, scratch).frameNumber,
                      file.firstFrame);
        }
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_F(MarkerExportTest, EveryMarkerCaseGivesItsOwnFileAndTheLogShowsTheRanges) {
    TurnOnTheEncodeLog(scratch);
    const auto run = RunHost(ExportArgs(scratch, ScenarioMarkers()));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("unbalanced"), std::string::npos) << run.errors;

    // Traced: the two _A markers one tick apart both start on frame 2 and become clipA and
    // clipA_1; _D, one tick before the start, still gives frames 0 and 1; _X, one tick short of 3
    // frames, gets 3; _a/b and _ab both clean to ab, and _ cleans to nothing, giving clip_1.
    ExpectFiles({{"clipA.mov", {4, 2}},
                 {"clipA_1.mov", {4, 2}},
                 {"clipM.mov", {3, 10}},
                 {"clipB.mov", {2, 14}},
                 {"clipD.mov", {2, 0}},
                 {"clipX.mov", {3, 20}},
                 {"clipY.mov", {3, 24}},
                 {"clipE.mov", {2, 28}},
                 {"clipE_1.mov", {2, 40}},
                 {"clipab.mov", {1, 32}},
                 {"clipab_1.mov", {1, 33}},
                 {"clip_1.mov", {1, 34}}},
                true);

    // Every range's log carries the whole marker report, and its own range.
    const std::string log = ReadFile(scratch / "clipX.mov.log");
    const std::string f = std::to_string(kFrame);
    // Counts and marker lines that every range's log carries. _D's line keeps its raw start of -1
    // tick, and clipX's own range reads 20 to 23 frames in ticks, its corrected 3 frames.
    for (const std::string& line : {
             std::string("\nMultiRender Count :                  12 - 12"),
             std::string("\nMakers_Count :                       17"),
             std::string("\nMakersWithUnderscore_Count :         16"),
             std::string("\nMakersWithUnderscoreWorkArea_Count : 14"),
             std::string("\nMakers_DoubleAdobeBug_Count :        1"),
             std::string("\nMarkers_ThatAreDoublesOfTheSame :    1"),
             std::string("\nMarkers_AdobeEnd999Corrected :       1"),
             std::string("\nMarkers_ThatAreNotUnique :           0"),
             "\n[Merged with Previous]_M : " + std::to_string(10 * kFrame) + " , " +
                 std::to_string(3 * kFrame),
             "\n[Merged with Previous]_B : " + std::to_string(14 * kFrame) + " , " +
                 std::to_string(2 * kFrame),
             "\n[Rejected]C : " + std::to_string(16 * kFrame),
             "\n_D : -1 , " + std::to_string(2 * kFrame),
             "\n[Rejected]_Late : " + std::to_string(48 * kFrame + 1),
             "\n[Corrected9]_X : " + std::to_string(20 * kFrame) + " , " +
                 std::to_string(3 * kFrame),
             "\n[Rejected]_Z : " + std::to_string(30 * kFrame) + " , 0",
             "startTime : " + std::to_string(20 * kFrame) +
                 "\r\nendTime : " + std::to_string(23 * kFrame),
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    }
    // The report is not only in clipX's log: clipA's log carries the _X line too.
    EXPECT_NE(ReadFile(scratch / "clipA.mov.log").find("\n[Corrected9]_X : "), std::string::npos);
}

TEST_F(MarkerExportTest, RepeatedNamesAreDroppedWhenDuplicatesAreRemoved) {
    // With workflowRemoveDuplicateMarkers=1 the second _E is dropped instead of becoming clipE_1.
    const auto run = RunHost(ExportArgs(scratch, "_E@28+2,_F@30+1,_E@40+2",
                                        {"--set", "workflowRemoveDuplicateMarkers=1"}));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ExpectFiles({{"clipE.mov", {2, 28}}, {"clipF.mov", {1, 30}}}, false);
}

TEST_F(MarkerExportTest, WithoutUnderscoreMarkersTheWholeRangeIsOneFile) {
    TurnOnTheEncodeLog(scratch);
    // Neither marker has an underscore, so the count is 0 and the export writes one file of all 48
    // frames, starting at frame 0.
    const auto run = RunHost(ExportArgs(scratch, "C@0+2,note@5+1"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ExpectFiles({{"clip.mov", {48, 0}}}, true);
    const std::string log = ReadFile(scratch / "clip.mov.log");
    EXPECT_NE(log.find("\nMultiRender Count :                  0 - 0"), std::string::npos) << log;
    EXPECT_NE(log.find("\n[Rejected]note : "), std::string::npos) << log;
}

TEST_F(MarkerExportTest, AFailedRangeIsTheAnswerEvenWhenALaterOneSucceeds) {
    // The host hands frame 1 over without pixels: the first range fails and says why, the
    // second renders.
    const auto run = RunHost(ExportArgs(scratch, "_P@0+2,_Q@4+2", {"--null-frame", "1"}));
    // The run fails with _P's error, answered as 20, although _Q after it renders its 2 frames.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("without pixels"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("the export answered 20"), std::string::npos) << run.errors;
    EXPECT_FALSE(scratch.Names().count("clipP.mov")) << "the failed range's file is removed";
    const auto video = StreamsOfType(Probe(scratch / "clipQ.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "2");
}

TEST_F(MarkerExportTest, ACancelStopsTheRangesStillToCome) {
    // Frame 5 is the second frame of _Q (frames 4 and 5). _P is finished and kept, and the cancel,
    // answered as -200, leaves no file or log of _R.
    const auto run =
        RunHost(ExportArgs(scratch, "_P@0+2,_Q@4+2,_R@8+2", {"--cancel-at-frame", "5"}));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("the export answered -200"), std::string::npos) << run.errors;
    const auto files = scratch.Names();
    EXPECT_TRUE(files.count("clipP.mov"));
    EXPECT_FALSE(files.count("clipR.mov"));
    EXPECT_FALSE(files.count("clipR.mov.log"));
}

} // namespace
} // namespace tvx::test::exporter
