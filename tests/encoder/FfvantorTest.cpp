/*
 * Tests the ffvantor program from outside, by running it as a child process and checking its exit
 * code, its standard error and the files it writes. The translation suite points TVX_FFMPEG at a
 * test child that prints what it was started with. Each case then compares the arguments ffvantor
 * passed on, and the FFREPORT value it set, with expected text. Two more tests run the real ffmpeg
 * to encode short lavfi test patterns and check the clips with ffprobe through Probe.
 */
#include "RunProgram.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvx::test::RunProgram;

const std::string kFfvantor = std::string(TVX_BIN_DIR) + "/ffvantor";

// When the text has no newline, find returns npos and substr keeps the whole text.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

using tvx::test::TempFolder;

// ffprobe's answer for one entry of the first video stream, or empty.
std::string Probe(const fs::path& file, const std::string& entry) {
    // ffprobe writes its csv answer to a file named after the clip with ".probe" added, and only
    // that file's first line is read. If ffprobe wrote nothing, getline leaves the value empty, so
    // the comparisons in the tests fail.
    const fs::path answer = file.string() + ".probe";
    const auto result =
        RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "stream=" + entry, "-of", "csv=p=0", "-o", answer.string(), file.string()});
    std::ifstream in(answer);
    std::string value;
    std::getline(in, value);
    return value;
}

// Without arguments, ffvantor is expected to exit with 1 and to begin its standard error with the
// version banner; rfind from position 0 only matches at the start of the line.
TEST(Ffvantor, WithoutArgumentsPrintsTheBannerAndFails) {
    const auto result = RunProgram({kFfvantor});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(FirstLine(result.errors).rfind("ffvantor version 4.1-103", 0), 0u) << result.errors;
    // The second line names the ffmpeg that does the work.
    EXPECT_NE(result.errors.find(TVX_FFMPEG_PATH), std::string::npos) << result.errors;
}

// With TVX_FFMPEG pointing at a child that prints its arguments, what ffvantor would run shows.
struct TranslationCase {
    const char* name;
    std::vector<std::string> arguments;
    // Written as words separated by whitespace, so no expected argument can hold a space; the test
    // turns each word into an "arg:" line.
    std::string expectedArguments; // one "arg:" line per argument
    // The text the child is expected to print after "FFREPORT="; cases that pass no -ffreport
    // expect "<unset>".
    std::string expectedReport;
    bool expectVrWarning;
};

class FfvantorTranslation : public testing::TestWithParam<TranslationCase> {
protected:
    void SetUp() override {
        // The third argument, 1, overwrites any value already in the environment, so every case
        // runs the child even if the outer environment sets TVX_FFMPEG.
        setenv("TVX_FFMPEG", TVX_TEST_CHILD, 1);
        setenv("TVX_CHILD_PRINT_ARGS", "1", 1);
    }
    void TearDown() override {
        unsetenv("TVX_FFMPEG");
        unsetenv("TVX_CHILD_PRINT_ARGS");
    }
};

TEST_P(FfvantorTranslation, RunsFfmpegWithStockOptions) {
    std::vector<std::string> argv{kFfvantor};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto result = RunProgram(argv);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::string expected;
    std::istringstream words(GetParam().expectedArguments);
    // For example, "-y -i in.mov out.mov" becomes "arg:-y\narg:-i\narg:in.mov\narg:out.mov\n".
    for (std::string word; words >> word;)
        expected += "arg:" + word + "\n";
    const std::string warning = "ffvantor: warning: VR options";
    const size_t warningAt = result.errors.find(warning);
    EXPECT_EQ(warningAt != std::string::npos, GetParam().expectVrWarning) << result.errors;
    if (warningAt != std::string::npos) {
        // A second search from just past the first match finds any repeat, so several VR options
        // must still give a single warning.
        EXPECT_EQ(result.errors.find(warning, warningAt + 1), std::string::npos) << "one line";
    }
    // The whole argument block must be followed directly by the FFREPORT line. This checks the
    // order of the arguments and that no extra argument comes between them.
    EXPECT_NE(result.errors.find(expected + "FFREPORT=" + GetParam().expectedReport + "\n"),
              std::string::npos)
        << result.errors;
}

// The expected lines show each translation: -ffreport leaves the command line and becomes
// FFREPORT. -disable_avx512 becomes "-cpuflags -avx512", and the hap_tvx encoder becomes hap with
// -squish_stats and -dxt_encoder removed. -adobe_compat and the VR options are removed, while
// adobe_alpha metadata and an input file named hap_tvx stay as given.
INSTANTIATE_TEST_SUITE_P(
    Options, FfvantorTranslation,
    testing::Values(
        TranslationCase{"PlainPassesUnchanged",
                        {"-y", "-i", "in.mov", "out.mov"},
                        "-y -i in.mov out.mov",
                        "<unset>",
                        false},
        TranslationCase{
            "ReportBecomesEnvironment",
            {"-loglevel", "error", "-ffreport", "file=D\\:\\\\a b_1.log:level=48", "out.mov"},
            "-loglevel error out.mov",
            "file=D\\:\\\\a b_1.log:level=48",
            false},
        TranslationCase{"DisableAvx512",
                        {"-disable_avx512", "-loglevel", "error"},
                        "-cpuflags -avx512 -loglevel error",
                        "<unset>",
                        false},
        TranslationCase{"HapEncoderAndItsOptions",
                        {"-c:v", "hap_tvx", "-squish_stats", "1", "-format", "hap", "-dxt_encoder",
                         "jmp", "-compressor", "snappy", "-chunks", "8", "o.mov"},
                        "-c:v hap -format hap -compressor snappy -chunks 8 o.mov",
                        "<unset>",
                        false},
        TranslationCase{"ProResCompatDropped",
                        {"-c:v", "prores_ks", "-adobe_compat", "1", "-q:v", "4", "o.mov"},
                        "-c:v prores_ks -q:v 4 o.mov",
                        "<unset>",
                        false},
        TranslationCase{"VrOptionsDroppedWithOneWarning",
                        {"-vr_video", "projection=equirectangular:stereo_layout=mono", "-vr_audio",
                         "type=periphonic:channel_map=0,1,3,2", "o.mov"},
                        "o.mov",
                        "<unset>",
                        true},
        TranslationCase{"AlphaTagPassedOn",
                        {"-metadata", "adobe_alpha=premul:0xFFFFFF", "o.mov"},
                        "-metadata adobe_alpha=premul:0xFFFFFF o.mov",
                        "<unset>",
                        false},
        TranslationCase{"HapInputNameUntouched",
                        {"-i", "hap_tvx", "o.mov"},
                        "-i hap_tvx o.mov",
                        "<unset>",
                        false}),
    [](const testing::TestParamInfo<TranslationCase>& info) {
        // Each case's name becomes its test name, so a failure names the translation it checks.
        return std::string(info.param.name);
    });

TEST(Ffvantor, EncodesProResWithTheReportWhereAsked) {
    TempFolder folder;
    const fs::path out = folder.path / "clip.mov";
    const fs::path report = folder.path / "clip_0.log";
    // Half a second of test pattern at 24 frames a second gives the 12 frames expected below. The
    // report path is given through file= with level 48.
    const auto result = RunProgram({kFfvantor,
                                    "-disable_avx512",
                                    "-loglevel",
                                    "error",
                                    "-benchmark",
                                    "-y",
                                    "-nostdin",
                                    "-ffreport",
                                    "file=" + report.string() + ":level=48",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=128x72:rate=24:duration=0.5",
                                    "-c:v",
                                    "prores_ks",
                                    "-vendor",
                                    "apl0",
                                    "-profile:v",
                                    "3",
                                    "-pix_fmt",
                                    "yuv422p10le",
                                    "-adobe_compat",
                                    "1",
                                    "-q:v",
                                    "4",
                                    "-metadata",
                                    "adobe_alpha=straight:0x000000",
                                    out.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(Probe(out, "codec_name"), "prores");
    EXPECT_EQ(Probe(out, "nb_frames"), "12");
    // The report must appear at the path given in -ffreport, which shows that the translated
    // setting reached ffmpeg.
    ASSERT_TRUE(fs::exists(report));
    EXPECT_GT(fs::file_size(report), 0u);
}

// ffmpeg is asked for the hap_tvx encoder name with the hap_alpha format and its own options, yet
// the clip must probe as plain hap.
TEST(Ffvantor, EncodesHapThroughItsOwnEncoderName) {
    TempFolder folder;
    const fs::path out = folder.path / "hap.mov";
    const auto result = RunProgram({kFfvantor,
                                    "-loglevel",
                                    "error",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=64x32:rate=24:duration=0.25",
                                    "-pix_fmt",
                                    "rgba",
                                    "-c:v",
                                    "hap_tvx",
                                    "-squish_stats",
                                    "1",
                                    "-format",
                                    "hap_alpha",
                                    "-dxt_encoder",
                                    "squish",
                                    "-compressor",
                                    "snappy",
                                    "-chunks",
                                    "2",
                                    out.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(Probe(out, "codec_name"), "hap");
}

} // namespace
