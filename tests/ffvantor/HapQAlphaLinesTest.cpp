// How ffvantor takes a Hap Q Alpha line apart: the frames' input and filters it reads itself, the
// writer stage's line that puts the encoded frames into the output with everything else.

#include "ffvantor/pipeline/HapQAlphaLines.h"

#include "ffvantor/pipeline/FfmpegLine.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/version.h>
}

namespace tvx::ffvantor {
namespace {

using Args = std::vector<std::string>;

// The tag ffmpeg gives a stream its Hap encoder encodes: the writer stage's own, before the
// line's options.
const char* const kHapTag = "encoder=" LIBAVCODEC_IDENT " hap";

// The exporter's video line as stock ffmpeg reads it (after the dialect's translation).
Args ExporterLine(const Args& hapOptions) {
    // Hap options are inserted after -c:v hap and the rest follows, so they become output options
    // of the one output, just as in the exporter's line.
    Args line = {"-loglevel",
                 "error",
                 "-benchmark",
                 "-y",
                 "-nostdin",
                 "-f",
                 "rawvideo",
                 "-framerate",
                 "30000/1001",
                 "-video_size",
                 "1920x1080",
                 "-pixel_format",
                 "bgra",
                 "-i",
                 "-",
                 "-guess_layout_max",
                 "2",
                 "-i",
                 "/tmp/a \"b\"/clip.mov.audio.wav",
                 "-map",
                 "0:v:0",
                 "-map",
                 "1:a:0",
                 "-c:a",
                 "copy",
                 "-c:v",
                 "hap"};
    // Each test chooses the Hap options, including any invalid value it wants refused.
    line.insert(line.end(), hapOptions.begin(), hapOptions.end());
    // The output path holds a space and double quotes, so the expected writer line shows the
    // arguments are passed on as separate strings without any shell quoting.
    const Args rest = {"-timecode",
                       "01:00:00:00",
                       "-metadata",
                       "adobe_alpha=straight:0x000000",
                       "-metadata:s",
                       "encoder=Hap Q Alpha, TVX 1.12.2 4.1.103",
                       "-vf",
                       "setfield=prog,vflip,setsar=sar=4/3",
                       "/tmp/a \"b\"/clip.mov"};
    // -vf comes last among the output options here, so the test also shows the filters are taken
    // out of the writer line wherever they stand.
    line.insert(line.end(), rest.begin(), rest.end());
    return line;
}

// The line is split into three parts: the frames ffvantor reads itself, the filters it runs on
// them, and the Hap settings for its own encoding.
TEST(HapQAlphaLines, ExporterLineSplitsAroundTheEncoder) {
    HapQAlphaLines lines;
    std::string error;
    ASSERT_TRUE(BuildHapQAlphaLines(
        ExporterLine({"-format", "hap_q_alpha", "-compressor", "snappy", "-chunks", "4"}), lines,
        error))
        << error;
    EXPECT_EQ(lines.frames.format, "rawvideo");
    // The input "-" is read as standard input, named pipe:0 as an ffmpeg URL.
    EXPECT_EQ(lines.frames.url, "pipe:0");
    // Input options are kept in line order with their leading dash removed, ready to hand to the
    // demuxer.
    const std::vector<std::pair<std::string, std::string>> options = {
        {"framerate", "30000/1001"}, {"video_size", "1920x1080"}, {"pixel_format", "bgra"}};
    EXPECT_EQ(lines.frames.options, options);
    EXPECT_EQ(lines.filters, "setfield=prog,vflip,setsar=sar=4/3");
    EXPECT_EQ(lines.settings.compressor, hap::SecondStage::Snappy);
    EXPECT_EQ(lines.settings.chunks, 4);
    // The writer line keeps the global options, adds -xerror, replaces the raw frames input by a
    // mov stream from pipe:0, keeps the audio input and maps, clears handler_name and sets the
    // encoder tag, copies video instead of encoding it, and drops -vf and the Hap options while
    // keeping every other output option in order.
    const Args writer = {"-loglevel",
                         "error",
                         "-benchmark",
                         "-y",
                         "-nostdin",
                         "-xerror",
                         "-f",
                         "mov",
                         "-i",
                         "pipe:0",
                         "-guess_layout_max",
                         "2",
                         "-i",
                         "/tmp/a \"b\"/clip.mov.audio.wav",
                         "-metadata:s:v",
                         "handler_name=",
                         "-metadata:s:v",
                         kHapTag,
                         "-map",
                         "0:v:0",
                         "-map",
                         "1:a:0",
                         "-c:a",
                         "copy",
                         "-c:v",
                         "copy",
                         "-timecode",
                         "01:00:00:00",
                         "-metadata",
                         "adobe_alpha=straight:0x000000",
                         "-metadata:s",
                         "encoder=Hap Q Alpha, TVX 1.12.2 4.1.103",
                         "/tmp/a \"b\"/clip.mov"};
    EXPECT_EQ(lines.writerStage, writer);
}

// With no -chunks the count defaults to 1 and with no -vf the filter chain is empty.
TEST(HapQAlphaLines, AfterEffectsLineWithoutSoundOrFilterOptions) {
    // The After Effects video line: no audio input, 16-bit frames, the temporary video file.
    const Args line = {"-cpuflags",
                       "-avx512",
                       "-loglevel",
                       "error",
                       "-f",
                       "rawvideo",
                       "-framerate",
                       "25",
                       "-video_size",
                       "64x32",
                       "-pixel_format",
                       "rgba64le",
                       "-i",
                       "-",
                       "-c:v",
                       "hap",
                       "-format",
                       "hap_q_alpha",
                       "-compressor",
                       "none",
                       "out.mov.video.mov"};
    HapQAlphaLines lines;
    std::string error;
    ASSERT_TRUE(BuildHapQAlphaLines(line, lines, error)) << error;
    EXPECT_EQ(lines.filters, "");
    EXPECT_EQ(lines.settings.compressor, hap::SecondStage::None);
    EXPECT_EQ(lines.settings.chunks, 1);
    // -cpuflags -avx512 stays in front as a global option even though its value starts with a
    // dash, and with no audio input there are no maps or audio options to keep.
    const Args writer = {"-cpuflags",     "-avx512",
                         "-loglevel",     "error",
                         "-xerror",       "-f",
                         "mov",           "-i",
                         "pipe:0",        "-metadata:s:v",
                         "handler_name=", "-metadata:s:v",
                         kHapTag,         "-c:v",
                         "copy",          "out.mov.video.mov"};
    EXPECT_EQ(lines.writerStage, writer);
}

// The video is copied in the writer stage, so a -pix_fmt for the encoder would have nothing to act
// on there and must not be passed on.
TEST(HapQAlphaLines, TheLineAsksForPixelsTheEncoderReadsAnyway) {
    Args line = ExporterLine({"-format", "hap_q_alpha", "-pix_fmt", "rgba"});
    HapQAlphaLines lines;
    std::string error;
    ASSERT_TRUE(BuildHapQAlphaLines(line, lines, error)) << error;
    for (const std::string& arg : lines.writerStage)
        EXPECT_NE(arg, "-pix_fmt");
}

// says is looked for anywhere inside the error, so a case only needs the distinctive part of the
// message.
struct RefusedCase {
    const char* name;
    Args line;
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaLinesRefused : public testing::TestWithParam<RefusedCase> {};

// BuildHapQAlphaLines must return false and give a reason; what it leaves in lines on failure is
// not checked.
TEST_P(HapQAlphaLinesRefused, SaysWhy) {
    HapQAlphaLines lines;
    std::string error;
    EXPECT_FALSE(BuildHapQAlphaLines(GetParam().line, lines, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// The cases mark the limits: -chunks must be a whole number from 1 to 64 with nothing after the
// digits; -compressor only snappy or none; exactly one input and one output, with a missing input
// reported in the same way; no -filter_complex, -s, -re or -map_metadata:s:v; every option needs
// its value and an output after it; the output must use a Hap encoder; and the filters must hand
// on every frame at its time.
INSTANTIATE_TEST_SUITE_P(
    Lines, HapQAlphaLinesRefused,
    testing::Values(
        RefusedCase{"NoChunks", ExporterLine({"-format", "hap_q_alpha", "-chunks", "0"}),
                    "-chunks must be a whole number from 1 to 64, not \"0\""},
        RefusedCase{"TooManyChunks", ExporterLine({"-format", "hap_q_alpha", "-chunks", "65"}),
                    "not \"65\""},
        RefusedCase{"ChunksNotANumber", ExporterLine({"-format", "hap_q_alpha", "-chunks", "4x"}),
                    "not \"4x\""},
        RefusedCase{"UnknownCompressor",
                    ExporterLine({"-format", "hap_q_alpha", "-compressor", "lz4"}),
                    "-compressor must be snappy or none, not \"lz4\""},
        RefusedCase{"TwoOutputs",
                    Args{"-i", "-", "-c:v", "hap", "-format", "hap_q_alpha", "a.mov", "b.mov"},
                    "exactly one output"},
        RefusedCase{"NoInput", Args{"-c:v", "hap", "-format", "hap_q_alpha", "a.mov"},
                    "exactly one output"},
        RefusedCase{"FilterGraph",
                    Args{"-i", "-", "-filter_complex", "[0:v]null", "-c:v", "hap", "-format",
                         "hap_q_alpha", "a.mov"},
                    "-filter_complex"},
        RefusedCase{
            "ScaledOutput",
            Args{"-i", "-", "-s", "64x32", "-c:v", "hap", "-format", "hap_q_alpha", "a.mov"},
            "option -s is not supported"},
        RefusedCase{"ReadingLoopOption",
                    Args{"-re", "-i", "-", "-c:v", "hap", "-format", "hap_q_alpha", "a.mov"},
                    "input option -re is not supported"},
        RefusedCase{"TrailingOptions", Args{"-i", "-", "-c:v", "hap", "a.mov", "-format"},
                    "-format has no value"},
        RefusedCase{"OptionsAfterTheOutput", Args{"-i", "-", "-c:v", "hap", "a.mov", "-an"},
                    "belong to no output"},
        RefusedCase{"NoHapEncoder",
                    Args{"-i", "-", "-c:v", "prores_ks", "-format", "hap_q_alpha", "a.mov"},
                    "no Hap encoder"},
        // What ffmpeg would make of these with Hap Q, the stand-in does not: it says so rather
        // than write something else.
        RefusedCase{"FramesDropped",
                    Args{"-i", "-", "-c:v", "hap", "-format", "hap_q_alpha", "-vf",
                         "vflip,select=not(mod(n\\,3))", "a.mov"},
                    "the video filter \"select=not(mod(n\\,3))\" is not supported: ffvantor's "
                    "own encoding runs only filters that hand on every frame at its time, as "
                    "ffmpeg would (null, copy, format, scale, setparams, setfield, setsar, setdar, "
                    "vflip, hflip, crop)"},
        RefusedCase{"FramesRetimed",
                    Args{"-i", "-", "-c:v", "hap", "-format", "hap_q_alpha", "-filter:v",
                         "setpts=2*PTS", "a.mov"},
                    "\"setpts=2*PTS\" is not supported"},
        RefusedCase{"StreamMetadataCopied",
                    Args{"-i", "-", "-i", "b.mov", "-c:v", "hap", "-format", "hap_q_alpha",
                         "-map_metadata:s:v", "1:s:v", "a.mov"},
                    "the output option -map_metadata:s:v is not supported"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// One filter chain and the part FilterChangingFrames is expected to pick out of it.
struct FilterCase {
    const char* name;
    const char* chain;
    // When a single filter is at fault, it is named as written, escapes included; labels or a
    // second chain make the whole chain the answer.
    const char* changing; // what FilterChangingFrames names, "" for none
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class FiltersKeepingFrames : public testing::TestWithParam<FilterCase> {};

// The returned text is what the refused lines quote in their error, so it is compared exactly.
TEST_P(FiltersKeepingFrames, AreToldFromTheOthers) {
    EXPECT_EQ(FilterChangingFrames(GetParam().chain), GetParam().changing);
}

// Elements are separated only at commas that are neither escaped with a backslash nor inside
// single quotes; spaces around them and @ instance names are accepted; an empty chain or one made
// only of the listed frame-keeping filters gives "".
INSTANTIATE_TEST_SUITE_P(
    Chains, FiltersKeepingFrames,
    testing::Values(
        FilterCase{"None", "", ""},
        FilterCase{"ThePlugInsChain",
                   "setfield=tff,vflip,setsar=sar=4/3,scale=in_range=full:out_range=mpeg:out_"
                   "color_matrix=bt709,setparams=range=tv:color_primaries=bt709",
                   ""},
        FilterCase{"NamedInstancesAndSpaces", " scale@first=32:16 , hflip,crop='iw/2:ih'", ""},
        FilterCase{"EscapedCommaInsideAFilter", "select=not(mod(n\\,3)),null",
                   "select=not(mod(n\\,3))"},
        FilterCase{"QuotedCommaInsideAFilter", "crop='min(iw,64)':ih,vflip", ""},
        FilterCase{"Retimed", "null,setpts=2*PTS", "setpts=2*PTS"},
        FilterCase{"NewRate", "fps=12", "fps=12"},
        FilterCase{"FramesRepeated", "vflip,tpad=stop=4", "tpad=stop=4"},
        FilterCase{"Labels", "[in]null[out]", "[in]null[out]"},
        FilterCase{"TwoChains", "null;null", "null;null"},
        FilterCase{"Unknown", "nosuchfilter", "nosuchfilter"}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The options of the single output and the tag expected after "encoder=".
struct TagCase {
    const char* name;
    Args output; // the output's options
    const char* tag;
};

void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class EncoderTag : public testing::TestWithParam<TagCase> {};

// As ffmpeg tags a stream it encodes: its libavcodec version unless the output is bit-exact.
TEST_P(EncoderTag, IsTheOneFfmpegGives) {
    // The output's options are wrapped in a minimal line with one input and a.mov, so the parse
    // yields exactly one output to ask about.
    Args line = {"-i", "-"};
    line.insert(line.end(), GetParam().output.begin(), GetParam().output.end());
    line.push_back("a.mov");
    FfmpegLine parsed;
    std::string error;
    ASSERT_TRUE(ParseFfmpegLine(line, parsed, error)) << error;
    // The encoder name is passed in separately, so the tag names prores_ks even in the cases whose
    // options have no -c:v.
    const LineOption tag = EncoderTagOption(parsed.outputs.front(), "prores_ks");
    EXPECT_EQ(tag.name, "-metadata:s:v");
    EXPECT_EQ(tag.value, std::string("encoder=") + GetParam().tag);
}

// A bitexact flag in -fflags, in the video -flags or as -bitexact turns the tag into "Lavc" plus
// the encoder name; a later "-flags -bitexact" cancels it, audio flags do not count, and only the
// last -fflags is used, so a +bitexact followed by -fflags +genpts no longer holds.
INSTANTIATE_TEST_SUITE_P(
    Outputs, EncoderTag,
    testing::Values(TagCase{"Plain", {"-c:v", "prores_ks"}, LIBAVCODEC_IDENT " prores_ks"},
                    TagCase{"BitExactFormat", {"-fflags", "+genpts+bitexact"}, "Lavc prores_ks"},
                    TagCase{"BitExactEncoder", {"-flags:v", "+bitexact"}, "Lavc prores_ks"},
                    TagCase{"BitExactOption", {"-bitexact"}, "Lavc prores_ks"},
                    TagCase{"BitExactTakenAway",
                            {"-bitexact", "-flags", "-bitexact"},
                            LIBAVCODEC_IDENT " prores_ks"},
                    TagCase{
                        "BitExactSound", {"-flags:a", "+bitexact"}, LIBAVCODEC_IDENT " prores_ks"},
                    TagCase{"LastFormatFlagsCount",
                            {"-fflags", "+bitexact", "-fflags", "+genpts"},
                            LIBAVCODEC_IDENT " prores_ks"}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// Global options are gathered wherever they stand, while input and output options attach to the
// next file, so options between two outputs belong to the second.
TEST(FfmpegLine, GlobalOptionsAnywhereFilesInOrder) {
    FfmpegLine line;
    std::string error;
    ASSERT_TRUE(ParseFfmpegLine({"-f", "rawvideo", "-y", "-i", "-", "-loglevel", "error", "-an",
                                 "-c:v", "hap", "-cpuflags", "-avx512", "-", "-vn", "b.mov"},
                                line, error))
        << error;
    // The three globals are -y, -loglevel and -cpuflags; -f before -i is an input option and -an
    // before the first output is an output option.
    ASSERT_EQ(line.globalOptions.size(), 3u);
    EXPECT_EQ(line.globalOptions[0].name, "-y");
    // value is optional and stays empty for an option that takes no value, as with -y.
    EXPECT_FALSE(line.globalOptions[0].value);
    EXPECT_EQ(line.globalOptions[2].value, "-avx512"); // a value may start with a dash
    ASSERT_EQ(line.inputs.size(), 1u);
    EXPECT_EQ(line.inputs[0].url, "-");
    ASSERT_EQ(line.inputs[0].options.size(), 1u);
    EXPECT_EQ(line.inputs[0].options[0].value, "rawvideo");
    ASSERT_EQ(line.outputs.size(), 2u);
    EXPECT_EQ(line.outputs[0].url, "-"); // standard output
    ASSERT_EQ(line.outputs[0].options.size(), 2u);
    EXPECT_FALSE(line.outputs[0].options[0].value); // -an takes none
    // Base and StreamSpecifier split an option at its first colon, so "-c:v" gives "-c" and "v".
    EXPECT_EQ(line.outputs[0].options[1].Base(), "-c");
    EXPECT_EQ(line.outputs[0].options[1].StreamSpecifier(), "v");
    EXPECT_EQ(line.outputs[1].url, "b.mov");
}

} // namespace
} // namespace tvx::ffvantor
