// How the test host's command line makes a preset and a sequence: record fields by name, the
// desktop program's identifier, the start time code.

#include "core/model/tvxOS.h"
#include "testhosts/common/RecordFields.h"
#include "testhosts/common/Timecode.h"
#include "tests/shared/EndToEnd.h"

#include <wx/base64.h>

namespace tvx::test::exporter {
namespace {

struct TimecodeCase {
    const char* name;
    const char* text;
    std::int64_t fpsNum, fpsDen;
    bool valid;
    std::int64_t frames;
    bool drop;
};

void PrintTo(const TimecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class TimecodeTest : public ::testing::TestWithParam<TimecodeCase> {};

// Frames starts at -1 so a parse that reports success without writing the count fails the test.
// Count and drop flag are checked only for valid text.
TEST_P(TimecodeTest, CountsFramesOfTheSequence) {
    const TimecodeCase& c = GetParam();
    std::int64_t frames = -1;
    bool drop = false;
    ASSERT_EQ(testhost::ParseTimecode(c.text, c.fpsNum, c.fpsDen, frames, drop), c.valid);
    if (c.valid) {
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(drop, c.drop);
    }
}

// Traced: 3600 × 24 = 86400. Non-drop NTSC counts 30 labels a second, so one minute is 1800. Drop
// frame skips labels ;00 and ;01 each minute except every tenth, so 00:01:00;02 is frame 1800 and
// 00:01:00;00 is not a label. Ten minutes drop 9 × 2 labels: 18000 − 18 = 17982.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimecodeTest,
    ::testing::Values(
        TimecodeCase{"OneHourAt24", "01:00:00:00", 24, 1, true, 86400, false},
        TimecodeCase{"NonDropAtNtsc", "00:01:00:00", 30000, 1001, true, 1800, false},
        TimecodeCase{"DropFrameSkipsTwoLabels", "00:01:00;02", 30000, 1001, true, 1800, true},
        TimecodeCase{"DropFrameTenthMinuteKeepsThem", "00:10:00;00", 30000, 1001, true, 17982,
                     true},
        TimecodeCase{"DroppedLabelDoesNotExist", "00:01:00;00", 30000, 1001, false, 0, false},
        TimecodeCase{"FrameBeyondTheRate", "00:00:00:24", 24, 1, false, 0, false},
        TimecodeCase{"DropFrameNeedsNtsc", "00:00:01;00", 25, 1, false, 0, false},
        TimecodeCase{"NotATimecode", "1:00:00:00", 24, 1, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields are set by name into their typed slots. Integer text is sign-extended, so -1 fills all 64
// bits, and decimal text is stored as a double. Values the field does not allow, such as 2 for
// streaming or a negative quality, fail, as do unknown names. The error names the field.
TEST(RecordFieldsTest, SetsEachKindOfFieldByItsName) {
    tvxOS record;
    std::string error;
    ASSERT_TRUE(testhost::SetRecordField(record, "codecKind", "9", error)) << error;
    EXPECT_EQ(record.Get(tvxOS::SlotCodecKind), 9u);
    ASSERT_TRUE(testhost::SetRecordField(record, "tune", "-1", error)) << error;
    EXPECT_EQ(record.Get(tvxOS::SlotTune), ~std::uint64_t(0)) << "integers are sign-extended";
    ASSERT_TRUE(testhost::SetRecordField(record, "bitrateMbps", "12.5", error)) << error;
    EXPECT_EQ(record.GetDouble(tvxOS::SlotBitrateMbps), 12.5);
    ASSERT_TRUE(testhost::SetRecordField(record, "workflowRenderMarkers", "1", error));
    EXPECT_EQ(record.Get(tvxOS::SlotWorkflowRenderMarkers), 1u);

    EXPECT_FALSE(testhost::SetRecordField(record, "streaming", "2", error));
    EXPECT_NE(error.find("streaming"), std::string::npos);
    EXPECT_FALSE(testhost::SetRecordField(record, "quality", "-3", error));
    EXPECT_FALSE(testhost::SetRecordField(record, "noSuchField", "1", error));
    EXPECT_NE(error.find("noSuchField"), std::string::npos);
}

class PresetExportTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    // Exports four 320 × 180 frames without audio into clip.mov. It returns the codec_name of the
    // first video stream, or an empty string when the probe finds none.
    std::string VideoCodecOf(const std::vector<std::string>& args) {
        std::vector<std::string> all = {
            "--out", scratch / "clip.mov", "--width", "320",     "--height",
            "180",   "--frames",           "4",       "--audio", "0"};
        all.insert(all.end(), args.begin(), args.end());
        const auto run = RunHost(all);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        const auto video = StreamsOfType(Probe(scratch / "clip.mov", scratch), "video");
        return video.empty() ? std::string() : video[0].at("codec_name");
    }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_F(PresetExportTest, ParamsIdentifierChoosesTheSettings) {
    // Starts from the defaults and clears the reset flag; otherwise the record would read as the
    // defaults and codec 9 would not count. The whole stamped record, base64-encoded, is the
    // identifier.
    tvxOS record;
    tvxOS_SetDefaults(record);
    record.Set(tvxOS::SlotRecordReset, 0);
    record.Set(tvxOS::SlotCodecKind, 9);
    StampParamsRecord(record);
    const wxString id = wxBase64Encode(record.data(), tvxOS::Size);
    EXPECT_EQ(VideoCodecOf({"--params-id", id.utf8_string()}), "hap");
}

TEST_F(PresetExportTest, SetFieldEditsThePreset) {
    EXPECT_EQ(VideoCodecOf({"--set", "codecKind=9", "--set", "hapChunks=2"}), "hap");
}

// A preset chosen on the command line is confirmed, as the settings dialog's OK confirms it; one
// that keeps its reset flag exports the defaults (H.264), whatever else it holds.
TEST_F(PresetExportTest, ResetFlagKeepsTheDefaultsInForce) {
    // The same codec choice exports ProRes, or H.264 once recordReset=1 is set as well.
    EXPECT_EQ(VideoCodecOf({"--codec", "7"}), "prores");
    EXPECT_EQ(VideoCodecOf({"--codec", "7", "--set", "recordReset=1"}), "h264");
}

// Values out of range in a stored preset never reach the encoder.
TEST_F(PresetExportTest, OutOfRangeValuesExportAsTheirDefaults) {
    // A Config.ini with writeLog=1 in the scratch configuration folder makes the export write
    // clip.mov.log. The test looks in that log for the encoder arguments, to check that speed 20
    // and quality 500 reached neither as given.
    fs::create_directories(scratch.Path() / "config/Orvalen/Tessavox");
    std::ofstream(scratch.Path() / "config/Orvalen/Tessavox/Config.ini") << "writeLog=1\n";
    const auto run =
        RunHost({"--out", scratch / "clip.mov", "--width", "160", "--height", "90", "--frames", "2",
                 "--audio", "0", "--codec", "1", "--set", "speed=20", "--set", "quality=500"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadFile(scratch / "clip.mov.log");
    EXPECT_EQ(log.find("-crf 0.0"), std::string::npos) << log;
    EXPECT_NE(log.find("-preset faster"), std::string::npos) << log;
}

TEST_F(PresetExportTest, UnknownFieldIsABadCommandLine) {
    // An unknown field name ends the run with exit code 2 before anything is written into the
    // scratch folder.
    const auto run = RunHost({"--out", scratch / "clip.mov", "--set", "colour=1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("no field \"colour\""), std::string::npos) << run.errors;
    EXPECT_TRUE(scratch.Names().empty());
}

} // namespace
} // namespace tvx::test::exporter
