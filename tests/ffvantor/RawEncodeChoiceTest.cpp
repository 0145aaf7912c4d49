// Which raw-frame lines ffvantor encodes itself: Hap at any size, ProRes when stock ffmpeg would
// read a frame from its pipe in more than one piece or, from packed 4:2:2 or 64-bit RGBA frames,
// when there are processors enough (unless asked to take every line it can), nothing that does not
// split around an encoder.

#include "ffvantor/pipeline/RawEncodeChoice.h"

#include <gtest/gtest.h>

namespace tvx::ffvantor {
namespace {

using Args = std::vector<std::string>;

Args RawLine(const std::string& size, const std::string& layout, const std::string& encoder,
             const std::string& encodedLayout = "") {
    Args line = {"-f",   "rawvideo", "-framerate", "24",   "-video_size", size, "-pixel_format",
                 layout, "-i",       "-",          "-c:v", encoder};
    if (!encodedLayout.empty())
        line.insert(line.end(), {"-pix_fmt", encodedLayout});
    line.push_back("out.mov");
    return line;
}

// The line with `options` before its output's name.
Args With(Args line, const Args& options) {
    line.insert(line.end() - 1, options.begin(), options.end());
    return line;
}

struct ChoiceCase {
    const char* name;
    Args line;
    bool whereverItCan;
    bool taken;
    int processors = 8;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class WorthEncoding : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WorthEncoding, TakesTheLinesWorthIt) {
    RawEncodeLines lines;
    EXPECT_EQ(
        ChooseRawEncode(GetParam().line, GetParam().whereverItCan, GetParam().processors, lines)
            .worth,
        GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WorthEncoding,
    ::testing::Values(
        ChoiceCase{"HapSmall", RawLine("64x48", "bgra", "hap"), false, true},
        // After Effects' 64-bit RGBA at 1080p: 16.6 MB a frame, read by stock ffmpeg in one
        // piece on the thread that also converts it; into 4:2:2, worth it from two processors.
        ChoiceCase{"ProRes422From16Bit8Processors",
                   RawLine("1920x1080", "rgba64le", "prores_ks", "yuv422p10le"), false, true, 8},
        ChoiceCase{"ProRes422From16Bit2Processors",
                   RawLine("1920x1080", "rgba64le", "prores_ks", "yuv422p10le"), false, true, 2},
        ChoiceCase{"ProRes422From16Bit1Processor",
                   RawLine("1920x1080", "rgba64le", "prores_ks", "yuv422p10le"), false, false, 1},
        ChoiceCase{"ProRes4444From16Bit",
                   RawLine("1920x1080", "rgba64le", "prores_ks", "yuva444p10le"), false, false, 8},
        ChoiceCase{"ProRes1080p16BitEncodersChoice", RawLine("1920x1080", "rgba64le", "prores_ks"),
                   false, false, 8},
        // Other layouts into ProRes at 1080p stay with stock ffmpeg.
        ChoiceCase{"ProRes1080pBgra", RawLine("1920x1080", "bgra", "prores_ks"), false, false},
        ChoiceCase{"OtherEncoderDeep", RawLine("1920x1080", "rgba64le", "libx264"), false, false},
        // The everyday export: packed 4:2:2, 4 MB a frame, worth it where the encoding is fast.
        ChoiceCase{"ProRes422Packed8Processors", RawLine("1920x1080", "yuyv422", "prores_ks"),
                   false, true, 8},
        ChoiceCase{"ProRes422Packed4Processors", RawLine("1920x1080", "yuyv422", "prores_ks"),
                   false, true, 4},
        ChoiceCase{"ProRes422Packed2Processors", RawLine("1920x1080", "yuyv422", "prores_ks"),
                   false, false, 2},
        ChoiceCase{"ProRes422Packed2ProcessorsWhereverItCan",
                   RawLine("1920x1080", "yuyv422", "prores_ks"), true, true, 2},
        // Packed 4:2:2 into another encoder stays with stock ffmpeg.
        ChoiceCase{"OtherEncoderPacked", RawLine("1920x1080", "yuyv422", "libx264"), false, false},
        ChoiceCase{"ProRes1080pWhereverItCan", RawLine("1920x1080", "rgba64le", "prores_ks"), true,
                   true},
        // 66.4 MB a frame, more than one 50 MB piece.
        ChoiceCase{"ProRes4k16Bit", RawLine("3840x2160", "rgba64le", "prores_ks"), false, true, 2},
        // 33.2 MB: 8-bit 4K still fits one piece.
        ChoiceCase{"ProRes4k8Bit", RawLine("3840x2160", "bgra", "prores_ks"), false, false},
        ChoiceCase{"UnknownLayout", RawLine("64x48", "no_such_layout", "hap"), true, false},
        ChoiceCase{"NotASize", RawLine("big", "bgra", "hap"), true, false},
        // Only lines whose file ffvantor writes as stock ffmpeg does.
        ChoiceCase{"HapWithFramesDropped",
                   With(RawLine("64x48", "bgra", "hap"), {"-vf", "select=not(mod(n\\,3))"}), true,
                   false},
        ChoiceCase{"ProResWithFramesRetimed",
                   With(RawLine("3840x2160", "rgba64le", "prores_ks"), {"-vf", "setpts=2*PTS"}),
                   false, false},
        ChoiceCase{"HapWithFramesKept",
                   With(RawLine("64x48", "bgra", "hap"), {"-vf", "setfield=prog,vflip,null"}), true,
                   true},
        // Where stock ffmpeg ends such an output (itself not the same from run to run) is not
        // where the writer stage, copying the video, would.
        ChoiceCase{"HapEndingWithTheShortest", With(RawLine("64x48", "bgra", "hap"), {"-shortest"}),
                   true, false},
        ChoiceCase{"HapWithStreamMetadataCopied",
                   With(RawLine("64x48", "bgra", "hap"), {"-map_metadata:s:v", "0:s:v"}), true,
                   false},
        ChoiceCase{"SoundPass",
                   {"-f", "s16le", "-ar", "48000", "-channels", "2", "-i", "-", "-c:a", "pcm_s16le",
                    "out.wav"},
                   true,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::ffvantor

namespace tvx::ffvantor {
namespace {

struct OnlyHereCase {
    const char* name;
    Args line;
    bool onlyHere;
};

void PrintTo(const OnlyHereCase& c, std::ostream* os) {
    *os << c.name;
}

class OnlyTheStandIn : public ::testing::TestWithParam<OnlyHereCase> {};

// Lines stock ffmpeg refuses go to ffvantor even when stock ffmpeg is asked for.
TEST_P(OnlyTheStandIn, TakesHapThatIsNotWholeTextureBlocks) {
    RawEncodeLines lines;
    const RawEncodeChoice choice = ChooseRawEncode(GetParam().line, false, 8, lines);
    ASSERT_TRUE(choice.worth);
    EXPECT_EQ(choice.onlyHere, GetParam().onlyHere);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OnlyTheStandIn,
    ::testing::Values(OnlyHereCase{"HapWholeBlocks", RawLine("1920x1080", "bgra", "hap"), false},
                      OnlyHereCase{"HapPortrait", RawLine("1080x1350", "bgra", "hap"), true},
                      OnlyHereCase{"HapOddWidth", RawLine("321x180", "bgra", "hap"), true},
                      OnlyHereCase{"HapTiny", RawLine("2x2", "bgra", "hap"), true},
                      OnlyHereCase{"ProResOddSize", RawLine("3841x2161", "rgba64le", "prores_ks"),
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A Hap line only ffvantor could encode, but not as stock ffmpeg would: it is not taken, and the
// choice says why, for a clear refusal.
TEST(OnlyTheStandInUnlikeStock, IsNotTakenAndSaysWhy) {
    RawEncodeLines lines;
    const RawEncodeChoice choice =
        ChooseRawEncode(With(RawLine("321x181", "bgra", "hap"), {"-vf", "fps=12"}), true, 8, lines);
    EXPECT_FALSE(choice.worth);
    EXPECT_TRUE(choice.onlyHere);
    EXPECT_EQ(choice.unlikeStock, "its own encoding runs only video filters that hand on every "
                                  "frame at its time, as ffmpeg would, not \"fps=12\"");
}

} // namespace
} // namespace tvx::ffvantor
