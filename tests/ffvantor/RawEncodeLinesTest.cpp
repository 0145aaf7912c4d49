// Which lines ffvantor encodes itself, and how it takes them apart: the raw frames' input, the
// filters and the encoder it runs, and the writer stage's line that copies the encoded frames into
// the output with everything else. Every other line is left to stock ffmpeg as it is.

#include "ffvantor/pipeline/RawEncodeLines.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/version.h>
}

namespace tvx::ffvantor {
namespace {

using Args = std::vector<std::string>;

// The exporter's ProRes line as stock ffmpeg reads it (after the dialect's translation).
Args ProResLine() {
    // Each option the split must place shows up here: global options ahead of the raw input, a
    // second input whose path has a space in it, maps, an audio copy, encoder options, stream tags
    // and a filter chain. The test below checks which of them reach the encoding side, the writer
    // stage, or both.
    return {"-loglevel",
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
            "rgba64le",
            "-i",
            "-",
            "-guess_layout_max",
            "2",
            "-i",
            "/tmp/a b/clip.mov.audio.wav",
            "-map",
            "0:v:0",
            "-map",
            "1:a:0",
            "-c:a",
            "copy",
            "-c:v",
            "prores_ks",
            "-vendor",
            "apl0",
            "-profile:v",
            "4",
            "-timecode",
            "01:00:00:00",
            "-metadata:s",
            "encoder=Apple ProRes 4444, TVX",
            "-pix_fmt",
            "yuva444p10le",
            "-alpha_bits",
            "16",
            "-color_range",
            "mpeg",
            "-color_primaries",
            "bt709",
            "-q:v",
            "3",
            "-movflags",
            "+write_colr",
            "-vf",
            "setfield=tff,vflip,scale=in_range=full:out_range=mpeg",
            "/tmp/a b/clip.mov"};
}

// The raw input's size, layout and rate go to `frames`. `-vf` goes to `filters`. `-c:v`,
// `-pix_fmt` and `-q:v` fill their own fields, and the remaining encoder options go to
// `encoderOptions`.
TEST(RawEncodeLines, ProResLineSplitsAroundTheEncoder) {
    RawEncodeLines lines;
    ASSERT_TRUE(BuildRawEncodeLines(ProResLine(), lines));
    EXPECT_EQ(lines.frames.videoSize, "1920x1080");
    EXPECT_EQ(lines.frames.pixelFormat, "rgba64le");
    EXPECT_EQ(lines.frames.frameRate, "30000/1001");
    EXPECT_EQ(lines.filters, "setfield=tff,vflip,scale=in_range=full:out_range=mpeg");
    EXPECT_EQ(lines.encoder, "prores_ks");
    EXPECT_EQ(lines.pixelFormat, "yuva444p10le");
    EXPECT_EQ(lines.quality, "3");
    // These keep the order they had on the line. `-profile:v` appears as plain "profile", without
    // its stream specifier. The colour options are listed here and are also kept in the writer
    // stage below.
    const std::vector<std::pair<std::string, std::string>> options = {{"vendor", "apl0"},
                                                                      {"profile", "4"},
                                                                      {"alpha_bits", "16"},
                                                                      {"color_range", "mpeg"},
                                                                      {"color_primaries", "bt709"}};
    EXPECT_EQ(lines.encoderOptions, options);
    // The writer keeps the global options, adds `-xerror`, and reads the encoded video as mov from
    // pipe:0 where the raw input was. The audio input, maps, timecode, stream tag, colour tags and
    // movflags all stay. Video becomes a copy, and the encoder-only options are gone: -vendor,
    // -profile:v, -pix_fmt, -alpha_bits, -q:v and -vf. The two `-metadata:s:v` pairs sit after the
    // inputs. They clear the handler name and tag the copied stream with LIBAVCODEC_IDENT and the
    // encoder that made it.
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
                         "/tmp/a b/clip.mov.audio.wav",
                         "-metadata:s:v",
                         "handler_name=",
                         "-metadata:s:v",
                         "encoder=" LIBAVCODEC_IDENT " prores_ks",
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
                         "-metadata:s",
                         "encoder=Apple ProRes 4444, TVX",
                         "-color_range",
                         "mpeg",
                         "-color_primaries",
                         "bt709",
                         "-movflags",
                         "+write_colr",
                         "/tmp/a b/clip.mov"};
    EXPECT_EQ(lines.writerStage, writer);
}

// `-cpuflags` is taken into `cpuFlags` and is also kept ahead of `-y` in the writer. An input
// named "pipe:0" is taken like "-". With no `-pixel_format` and no `-pix_fmt`, both layouts stay
// empty.
TEST(RawEncodeLines, HapLineKeepsItsEncoderOptionsAndCpuFlags) {
    RawEncodeLines lines;
    ASSERT_TRUE(BuildRawEncodeLines({"-cpuflags", "-avx512", "-y", "-f", "rawvideo", "-video_size",
                                     "64x48", "-i", "pipe:0", "-c:v", "hap", "-format", "hap_q",
                                     "-compressor", "snappy", "-chunks", "4", "out.mov"},
                                    lines));
    EXPECT_EQ(lines.cpuFlags, "-avx512");
    EXPECT_EQ(lines.encoder, "hap");
    EXPECT_TRUE(lines.pixelFormat.empty());
    EXPECT_TRUE(lines.frames.pixelFormat.empty()) << "the demuxer's default";
    const std::vector<std::pair<std::string, std::string>> options = {
        {"format", "hap_q"}, {"compressor", "snappy"}, {"chunks", "4"}};
    EXPECT_EQ(lines.encoderOptions, options);
    // The line had no maps and no audio, so the writer has no `-map` either. None of the Hap
    // options reach it.
    const Args writer = {"-cpuflags",
                         "-avx512",
                         "-y",
                         "-xerror",
                         "-f",
                         "mov",
                         "-i",
                         "pipe:0",
                         "-metadata:s:v",
                         "handler_name=",
                         "-metadata:s:v",
                         "encoder=" LIBAVCODEC_IDENT " hap",
                         "-c:v",
                         "copy",
                         "out.mov"};
    EXPECT_EQ(lines.writerStage, writer);
}

struct LeftCase {
    const char* name;
    Args line;
};

// Prints only the name, so a failing case is reported by that name rather than by its whole line.
void PrintTo(const LeftCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftToStockFfmpeg : public ::testing::TestWithParam<LeftCase> {};

// Only the false return is checked; what `lines` holds after a refusal is not.
TEST_P(LeftToStockFfmpeg, IsNotTakenApart) {
    RawEncodeLines lines;
    EXPECT_FALSE(BuildRawEncodeLines(GetParam().line, lines));
}

// The least a taken line needs from its input: rawvideo, a size, and frames from the pipe. It has
// no rate and no pixel format.
const Args kRaw = {"-f", "rawvideo", "-video_size", "64x48", "-i", "-"};

// Unlike the other file's With, this appends `rest` after `input`. Nesting it (as in "GlobalSync")
// puts options in front of the raw input instead.
Args With(const Args& input, const Args& rest) {
    Args line = input;
    line.insert(line.end(), rest.begin(), rest.end());
    return line;
}

// Each line is kept from being taken by one thing. These are an encoder ffvantor does not take, a
// copy, frames from a file, a non-raw input, a missing size, `-r` on the input, a complex filter
// graph, a global `-vsync`, an unlisted video option, an output rate, two outputs, and `-c`
// without a stream specifier.
INSTANTIATE_TEST_SUITE_P(
    Lines, LeftToStockFfmpeg,
    ::testing::Values(
        LeftCase{"H264", With(kRaw, {"-c:v", "libx264", "out.mp4"})},
        LeftCase{
            "MuxLineCopies",
            {"-r", "25", "-i", "v.mov", "-i", "a.wav", "-c:v", "copy", "-c:a", "copy", "out.mov"}},
        LeftCase{"FramesFromAFile",
                 {"-f", "rawvideo", "-video_size", "64x48", "-i", "frames.raw", "-c:v", "prores_ks",
                  "out.mov"}},
        LeftCase{"NotRaw", {"-f", "mov", "-i", "-", "-c:v", "prores_ks", "out.mov"}},
        LeftCase{"NoSize", {"-f", "rawvideo", "-i", "-", "-c:v", "prores_ks", "out.mov"}},
        LeftCase{"InputRate",
                 {"-f", "rawvideo", "-video_size", "64x48", "-r", "25", "-i", "-", "-c:v",
                  "prores_ks", "out.mov"}},
        LeftCase{"FilterGraph", With(kRaw, {"-lavfi", "[0:v]null[out]", "-map", "[out]", "-c:v",
                                            "prores_ks", "out.mov"})},
        LeftCase{"GlobalSync", With({"-vsync", "0"}, With(kRaw, {"-c:v", "hap", "out.mov"}))},
        LeftCase{"UnknownVideoOption", With(kRaw, {"-c:v", "hap", "-g", "10", "out.mov"})},
        LeftCase{"OutputRate", With(kRaw, {"-c:v", "prores_ks", "-r", "50", "out.mov"})},
        LeftCase{"TwoOutputs", With(kRaw, {"-c:v", "hap", "a.mov", "-c:v", "hap", "b.mov"})},
        LeftCase{"CodecForEveryStream", With(kRaw, {"-c", "prores_ks", "out.mov"})}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::ffvantor
