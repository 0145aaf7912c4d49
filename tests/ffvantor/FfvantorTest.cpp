/*
 * Runs the built ffvantor program as a child process and checks its behaviour from outside: the
 * banner it prints when given nothing, how it rewrites a command line before handing it to ffmpeg,
 * and real encodes whose results are read back with ffprobe. The translation tests point
 * TVX_FFMPEG at a test child that echoes its arguments and its FFREPORT value to standard error,
 * so the rewritten line can be compared word for word. SetUp sets those variables and TearDown
 * clears them, so tests run afterwards in the same process reach the real ffmpeg. The encoding
 * tests write into a ScratchFolder and check stream facts through Probe.
 */
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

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
using tvx::test::ScratchFolder;

// TVX_BIN_DIR comes from the build, so the tests always run the ffvantor built next to them rather
// than one found on the PATH.
const std::string kFfvantor = std::string(TVX_BIN_DIR) + "/ffvantor";

std::string FirstLine(const std::string& text) {
    // With no newline, find returns npos and substr keeps the whole text, so a one-line or empty
    // text comes back unchanged.
    return text.substr(0, text.find('\n'));
}

// ffprobe's answer for one entry of the first video stream, or empty.
std::string Probe(const fs::path& file, const std::string& entry) {
    // ffprobe writes its answer to a file beside the probed movie through -o, so its stdout does
    // not have to be captured; a second Probe of the same movie overwrites that file.
    const fs::path answer = file.string() + ".probe";
    // With -select_streams v:0 and csv=p=0, the answer is the bare value for the first video
    // stream, for example "prores" for codec_name or "12" for nb_frames, with no section name or
    // key in front.
    const auto result =
        RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "stream=" + entry, "-of", "csv=p=0", "-o", answer.string(), file.string()});
    // If ffprobe failed and wrote no file, the stream does not open and getline leaves value
    // empty, which is the empty answer the callers compare against.
    std::ifstream in(answer);
    std::string value;
    std::getline(in, value);
    return value;
}

// Exit code 1 and a banner on standard error are what a run with no arguments must produce; stdout
// is not checked.
TEST(Ffvantor, WithoutArgumentsPrintsTheBannerAndFails) {
    const auto result = RunProgram({kFfvantor});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1);
    // rfind with a start position of 0 can only match at the very beginning, so this is a prefix
    // test on the first line of standard error.
    EXPECT_EQ(FirstLine(result.errors).rfind("ffvantor version 4.1-103", 0), 0u) << result.errors;
    // The second line names the ffmpeg that does the work.
    EXPECT_NE(result.errors.find(TVX_FFMPEG_PATH), std::string::npos) << result.errors;
}

// With TVX_FFMPEG pointing at a child that prints its arguments, what ffvantor would run shows.
struct TranslationCase {
    // Used as the test's name suffix and as its printed form.
    const char* name;
    // Arguments given to ffvantor after its own path.
    std::vector<std::string> arguments;
    std::string expectedArguments; // one "arg:" line per argument
    // The value the child reports for FFREPORT; the cases use "<unset>" when ffvantor should not
    // set the variable.
    std::string expectedReport;
};

// gtest calls this to print a parameter in failure messages, so a failure shows the case name
// instead of a byte dump of the struct.
void PrintTo(const TranslationCase& c, std::ostream* os) {
    *os << c.name;
}

class FfvantorTranslation : public testing::TestWithParam<TranslationCase> {
protected:
    // The third argument of setenv overwrites any value already in the environment, so a
    // TVX_FFMPEG set outside the test cannot leak into these cases.
    void SetUp() override {
        setenv("TVX_FFMPEG", TVX_TEST_CHILD, 1);
        setenv("TVX_CHILD_PRINT_ARGS", "1", 1);
    }
    // Without unsetting these, the later tests in this file would run the echoing child instead of
    // ffmpeg and their probes would find no movie.
    void TearDown() override {
        unsetenv("TVX_FFMPEG");
        unsetenv("TVX_CHILD_PRINT_ARGS");
    }
};

TEST_P(FfvantorTranslation, RunsFfmpegWithStockOptions) {
    // argv[0] is ffvantor itself; the case's arguments follow unchanged.
    std::vector<std::string> argv{kFfvantor};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto result = RunProgram(argv);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::string expected;
    // expectedArguments is split on whitespace, so each case can only expect arguments without
    // spaces; an argument with a space, such as the report file name, is checked through
    // expectedReport instead.
    std::istringstream words(GetParam().expectedArguments);
    for (std::string word; words >> word;)
        expected += "arg:" + word + "\n";
    // The expected argument lines and the FFREPORT line are searched as one block, so the
    // rewritten arguments must appear consecutively and in order, with nothing between the last
    // one and the FFREPORT line.
    EXPECT_NE(result.errors.find(expected + "FFREPORT=" + GetParam().expectedReport + "\n"),
              std::string::npos)
        << result.errors;
}

// The cases trace the rewrites: -ffreport and its value leave the line and become FFREPORT;
// -disable_avx512 becomes -cpuflags -avx512; -c:v hap_tvx becomes -c:v hap, losing -squish_stats
// and -dxt_encoder with their values; -adobe_compat with its value is dropped, and when it is 1
// over packed yuyv422 input, in_range=full turns into in_range=tv with in_color_matrix=bt709
// appended; prores_ks gets a setparams filter built from the colour options, appended to -vf or
// added as a new -vf; a colour value that is not a plain name, another encoder, or hap_tvx used as
// an input name changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Options, FfvantorTranslation,
    testing::Values(
        TranslationCase{"PlainPassesUnchanged",
                        {"-y", "-i", "in.mov", "out.mov"},
                        "-y -i in.mov out.mov",
                        "<unset>"},
        TranslationCase{
            "ReportBecomesEnvironment",
            {"-loglevel", "error", "-ffreport", "file=D\\:\\\\a b_1.log:level=48", "out.mov"},
            "-loglevel error out.mov",
            "file=D\\:\\\\a b_1.log:level=48"},
        TranslationCase{"DisableAvx512",
                        {"-disable_avx512", "-loglevel", "error"},
                        "-cpuflags -avx512 -loglevel error",
                        "<unset>"},
        TranslationCase{"HapEncoderAndItsOptions",
                        {"-c:v", "hap_tvx", "-squish_stats", "1", "-format", "hap", "-dxt_encoder",
                         "jmp", "-compressor", "snappy", "-chunks", "8", "o.mov"},
                        "-c:v hap -format hap -compressor snappy -chunks 8 o.mov",
                        "<unset>"},
        TranslationCase{"ProResCompatDropped",
                        {"-c:v", "prores_ks", "-adobe_compat", "1", "-q:v", "4", "o.mov"},
                        "-c:v prores_ks -q:v 4 o.mov",
                        "<unset>"},
        TranslationCase{"CompatReadsPackedHostYuvAsVideoRange",
                        {"-pixel_format", "yuyv422", "-i", "-", "-c:v", "prores_ks", "-pix_fmt",
                         "yuv422p10le", "-adobe_compat", "1", "-vf",
                         "setfield=prog,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709",
                         "o.mov"},
                        "-pixel_format yuyv422 -i - -c:v prores_ks -pix_fmt yuv422p10le -vf "
                        "setfield=prog,scale=in_range=tv:out_range=mpeg:out_color_matrix=bt709:"
                        "in_color_matrix=bt709 o.mov",
                        "<unset>"},
        TranslationCase{"CompatLeavesRgbInputFullRange",
                        {"-pixel_format", "bgra", "-i", "-", "-pix_fmt", "yuv422p10le",
                         "-adobe_compat", "1", "-vf",
                         "scale=in_range=full:out_range=mpeg:out_color_matrix=bt709", "o.mov"},
                        "-pixel_format bgra -i - -pix_fmt yuv422p10le -vf "
                        "scale=in_range=full:out_range=mpeg:out_color_matrix=bt709 o.mov",
                        "<unset>"},
        TranslationCase{"CompatOffLeavesTheFilter",
                        {"-pixel_format", "yuyv422", "-i", "-", "-adobe_compat", "0", "-vf",
                         "scale=in_range=full:out_range=mpeg", "o.mov"},
                        "-pixel_format yuyv422 -i - -vf scale=in_range=full:out_range=mpeg o.mov",
                        "<unset>"},
        TranslationCase{"ProResFramesGetTheLinesColours",
                        {"-i", "-", "-c:v", "prores_ks", "-color_range", "mpeg", "-color_primaries",
                         "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-vf",
                         "setfield=prog", "o.mov"},
                        "-i - -c:v prores_ks -color_range mpeg -color_primaries bt709 -color_trc "
                        "bt709 -colorspace bt709 -vf setfield=prog,setparams=range=mpeg:color_"
                        "primaries=bt709:color_trc=bt709:colorspace=bt709 o.mov",
                        "<unset>"},
        TranslationCase{
            "ProResWithoutFiltersGetsOne",
            {"-i", "-", "-c:v", "prores_ks", "-q:v", "4", "-colorspace:v", "bt709", "o.mov"},
            "-i - -c:v prores_ks -vf setparams=colorspace=bt709 -q:v 4 -colorspace:v "
            "bt709 o.mov",
            "<unset>"},
        TranslationCase{"ColoursThatAreNoNameStayOutOfTheFilters",
                        {"-i", "-", "-c:v", "prores_ks", "-colorspace", "bt709,drawbox", "-vf",
                         "setfield=prog", "o.mov"},
                        "-i - -c:v prores_ks -colorspace bt709,drawbox -vf setfield=prog o.mov",
                        "<unset>"},
        TranslationCase{
            "OtherEncodersTagTheirStreamsThemselves",
            {"-i", "-", "-c:v", "libx264", "-colorspace", "bt709", "-vf", "setfield=prog", "o.mov"},
            "-i - -c:v libx264 -colorspace bt709 -vf setfield=prog o.mov",
            "<unset>"},
        TranslationCase{
            "HapInputNameUntouched", {"-i", "hap_tvx", "o.mov"}, "-i hap_tvx o.mov", "<unset>"}),
    [](const testing::TestParamInfo<TranslationCase>& info) {
        // gtest accepts only letters, digits and underscores in parameter names, which every case
        // name here keeps to.
        return std::string(info.param.name);
    });

// A real ffmpeg encode through the translated options, checked by what ffprobe reads and by the
// report file that -ffreport asked for.
TEST(Ffvantor, EncodesProResWithTheReportWhereAsked) {
    ScratchFolder folder{"tvx-ffvantor"};
    const fs::path out = folder / "clip.mov";
    // The report path is chosen inside the scratch folder so its existence can be checked after
    // the run.
    const fs::path report = folder / "clip_0.log";
    // testsrc at rate 24 for 0.5 seconds gives 24 × 0.5 = 12 frames, the count compared with
    // nb_frames below.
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
    // ASSERT stops here on failure, since probing a movie that was never written would only add
    // misleading failures.
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(Probe(out, "codec_name"), "prores");
    EXPECT_EQ(Probe(out, "nb_frames"), "12");
    // level=48 in the report value makes ffmpeg log verbosely, so an existing report should not be
    // empty.
    ASSERT_TRUE(fs::exists(report));
    EXPECT_GT(fs::file_size(report), 0u);
}

// hap_tvx is ffvantor's own encoder name; the movie written must still read back with ffmpeg's
// codec name hap.
TEST(Ffvantor, EncodesHapThroughItsOwnEncoderName) {
    ScratchFolder folder{"tvx-ffvantor"};
    const fs::path out = folder / "hap.mov";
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
    // The probe reports the stream's codec, not the encoder, so hap here shows the hap_tvx line
    // produced an ordinary Hap stream.
    EXPECT_EQ(Probe(out, "codec_name"), "hap");
}

// ffvantor loads ffmpeg's encoding libraries (its stages module) only for a line it encodes itself:
// a copy without the module still hands every other line to ffmpeg, and fails a line it would
// encode with the module's name and why, leaving no output.
TEST(Ffvantor, LoadsItsEncodingStagesOnlyForTheLinesItEncodes) {
    ScratchFolder folder{"tvx-ffvantor"};
    // A lone copy of the binary in the scratch folder has no stages module beside it.
    const fs::path alone = folder / "ffvantor";
    // copy_file fails if the target exists; the scratch folder is new for each test, so it does
    // not.
    fs::copy_file(kFfvantor, alone);
    const fs::path lavfiOut = folder / "lavfi.mov";
    // A lavfi input encoded with prores_ks is a line ffvantor passes on to ffmpeg, so it must
    // succeed without the module.
    const auto handedOn = RunProgram({alone.string(), "-loglevel", "error", "-y", "-f", "lavfi",
                                      "-i", "testsrc=size=64x48:rate=24:duration=0.25", "-c:v",
                                      "prores_ks", lavfiOut.string()});
    ASSERT_EQ(handedOn.exitCode, 0) << handedOn.errors;
    EXPECT_EQ(Probe(lavfiOut, "codec_name"), "prores");

    const fs::path hapOut = folder / "hap.mov";
    // Raw bgra frames from standard input encoded to hap is a line ffvantor encodes itself, so
    // this is where the module is needed.
    const auto needsStages =
        RunProgram({alone.string(), "-loglevel", "error", "-y", "-f", "rawvideo", "-video_size",
                    "64x48", "-pixel_format", "bgra", "-i", "-", "-c:v", "hap", hapOut.string()});
    EXPECT_EQ(needsStages.exitCode, 1);
    // The path in the message is the module's name in the folder of the copied program, showing
    // where the lookup went; the text after ": " is the loader's reason and is not checked.
    EXPECT_NE(needsStages.errors.find("ffvantor: error: cannot load the encoding stages " +
                                      (folder / "ffvantor-stages.so").string() + ": "),
              std::string::npos)
        << needsStages.errors;
    // The failure must come before the output is opened, so no partial movie is left behind.
    EXPECT_FALSE(fs::exists(hapOut));

    // Through a link, the module is found beside the program itself: the same line gets as far
    // as its (missing) frames, and without a frame the answer is stock ffmpeg's, an empty movie.
    const fs::path linked = folder / "linked" / "ffvantor";
    // The link sits in a subfolder so that the folder the link is in has no module, and success
    // can only come from looking beside the link's target.
    fs::create_directories(linked.parent_path());
    // The link points at the built binary, whose directory holds the stages module.
    fs::create_symlink(kFfvantor, linked);
    const auto throughLink =
        RunProgram({linked.string(), "-loglevel", "error", "-y", "-f", "rawvideo", "-video_size",
                    "64x48", "-pixel_format", "bgra", "-i", "-", "-c:v", "hap", hapOut.string()});
    // Same arguments as the failing run, so exit code 0 here can only come from the module being
    // found.
    EXPECT_EQ(throughLink.exitCode, 0) << throughLink.errors;
    // Checks that no loading error appears even as a warning.
    EXPECT_EQ(throughLink.errors.find("cannot load"), std::string::npos) << throughLink.errors;
    // The output path is shared with the failing run above, which was checked to leave nothing, so
    // this file was written by this run.
    EXPECT_TRUE(fs::exists(hapOut));
}

} // namespace
