// ProRes, Hap and animated GIF options.

#include "core/session/ProResHapGifOptions.h"

#include "CodecFixture.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tvx {
namespace {

using test::command_lines::Derived;
using K = FramePixelKind;

// kMeta is passed to the ProRes and Hap builders, and every expected string needs it verbatim,
// after the profile for ProRes and at the end for Hap, so any change to where it lands shows up as
// a mismatch.
const wxString kMeta = "<META>";
// The colour tail each ProRes line carries between the alpha bits and the quantiser, including the
// two blanks before -adobe_compat.
const wxString kProResColour = " -color_range mpeg -color_primaries bt709 -color_trc bt709 "
                               "-colorspace bt709  -adobe_compat 1 ";

// A ProRes row: kind picks the profile, alpha and alpha8 request exported alpha and its 8-bit
// depth, afterEffects sets the host, alphaBits is the expected alpha option, empty without alpha,
// and discardNote says whether the alpha note must be logged.
struct ProResCase {
    const char* name;
    int kind;
    bool alpha;
    bool alpha8;
    bool afterEffects;
    const char* profileAndFormat; // " -profile:v %d" ... "-pix_fmt %s"
    const char* alphaBits;
    const char* quantiser; // "-q:v %d " and the matrix
    bool discardNote;
};

void PrintTo(const ProResCase& c, std::ostream* os) {
    *os << c.name;
}

class ProRes : public testing::TestWithParam<ProResCase> {};

TEST_P(ProRes, CodecText) {
    const auto& c = GetParam();
    const wxCodecInfo info = Derived(c.kind, [&](wxCodecInfo& i) {
        i.exportAlpha = c.alpha;
        i.alphaDepth8 = c.alpha8;
    });
    const CodecOptions options = BuildProResOptions(info, c.afterEffects, kMeta);
    // The expected line is prefix, profile and format, a blank, the alpha bits, the colour tail,
    // the quantiser and a closing blank, so rows without alpha leave two blanks after the format.
    const wxString expected = wxString(" -c:v prores_ks -vendor apl0") + c.profileAndFormat + " " +
                              c.alphaBits + kProResColour + c.quantiser + " ";
    EXPECT_EQ(options.codecText, expected);
    // Every ProRes render gets a full-to-limited range scale with the BT.709 matrix as its extra
    // filter, the colour flag and no filters of its own.
    EXPECT_EQ(options.extraFilter, "scale=in_range=full:out_range=mpeg:out_color_matrix=bt709");
    EXPECT_TRUE(options.colourFlag);
    EXPECT_TRUE(options.filters.empty());
    if (c.discardNote)
        EXPECT_EQ(options.logLines,
                  std::vector<wxString>{"Discarding the alpha channel, please change to ProRes "
                                        "4444 if you need it..."});
    else
        EXPECT_TRUE(options.logLines.empty());
}

// Kinds 4 to 7 and 13 write 4:2:2 and kinds 8, 11 and 12 write 4:4:4, with yuva444p10le when alpha
// is kept; 8-bit alpha survives only for After Effects, the same request from Premiere writes 16
// bits, and the proxy and light kinds add a quant matrix after the quantiser.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProRes,
    testing::Values(ProResCase{"Hq", 7, false, false, false,
                               " -profile:v 3  <META>  -pix_fmt yuv422p10le", "", "-q:v 4 ", false},
                    ProResCase{"ProxyDiscardsAlpha", 4, true, false, true,
                               " -profile:v 0  <META>  -pix_fmt yuv422p10le", "",
                               "-q:v 12  -quant_mat lt ", true},
                    ProResCase{"Lt", 5, false, false, false,
                               " -profile:v 1  <META>  -pix_fmt yuv422p10le", "", "-q:v 5 ", false},
                    ProResCase{"Standard", 6, false, false, false,
                               " -profile:v 2  <META>  -pix_fmt yuv422p10le", "", "-q:v 4 ", false},
                    ProResCase{"Ultra", 13, false, false, false,
                               " -profile:v 3  <META>  -pix_fmt yuv422p10le", "", "-q:v 2 ", false},
                    ProResCase{"P4444NoAlpha", 8, false, false, false,
                               " -profile:v 4  <META>  -pix_fmt yuv444p10le", "", "-q:v 3 ", false},
                    ProResCase{"P4444AlphaAfterEffects8", 8, true, true, true,
                               " -profile:v 4  <META>  -pix_fmt yuva444p10le", " -alpha_bits 8 ",
                               "-q:v 3 ", false},
                    ProResCase{"P4444AlphaPremiere8Is16", 8, true, true, false,
                               " -profile:v 4  <META>  -pix_fmt yuva444p10le", " -alpha_bits 16 ",
                               "-q:v 3 ", false},
                    ProResCase{"LightAlpha16", 11, true, false, true,
                               " -profile:v 4  <META>  -pix_fmt yuva444p10le", " -alpha_bits 16 ",
                               "-q:v 6  -quant_mat hq ", false},
                    ProResCase{"Xq", 12, false, false, false,
                               " -profile:v 5  <META>  -pix_fmt yuv444p10le", "", "-q:v 2 ",
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Spells the HQ line out whole so the concatenation in the parameterised test cannot hide a wrong
// number of blanks.
TEST(ProRes, HqGoldenFromTheWorkedExample) {
    const CodecOptions options = BuildProResOptions(Derived(7), false, kMeta);
    EXPECT_EQ(options.codecText,
              " -c:v prores_ks -vendor apl0 -profile:v 3  <META>  -pix_fmt yuv422p10le  "
              "-color_range mpeg -color_primaries bt709 -color_trc bt709 -colorspace bt709  "
              "-adobe_compat 1 -q:v 4  ");
}

// A Hap row: kind 9 or 10 picks the format family, dxtEncoder and snappy choose the encoder and
// compressor, chunks is the requested chunk count and text the whole expected codec string.
struct HapCase {
    const char* name;
    int kind;
    bool alpha;
    int dxtEncoder;
    bool snappy;
    uint64_t chunks;
    const char* text;
};

void PrintTo(const HapCase& c, std::ostream* os) {
    *os << c.name;
}

class Hap : public testing::TestWithParam<HapCase> {};

TEST_P(Hap, CodecText) {
    const auto& c = GetParam();
    const wxCodecInfo info = Derived(c.kind, [&](wxCodecInfo& i) {
        i.exportAlpha = c.alpha;
        i.hapDxtEncoder = c.dxtEncoder;
        i.hapSnappy = c.snappy;
        i.hapChunks = c.chunks;
    });
    // Hap sets no colour flag, no filters and no extra filter, and does not clear the filter list.
    const CodecOptions options = BuildHapOptions(info, kMeta);
    EXPECT_EQ(options.codecText, c.text);
    EXPECT_FALSE(options.colourFlag);
    EXPECT_TRUE(options.filters.empty());
    EXPECT_TRUE(options.extraFilter.empty());
    EXPECT_FALSE(options.clearFilters);
}

// Encoder choice 1 gives squish, 2 ffmpeg, 3 jmp and any other value auto, but kind 10 always
// writes auto; alpha appends _alpha to the format, and -chunks appears only with snappy and more
// than one chunk, so HapQAlphaNoSnappy's 4 chunks are dropped and one chunk leaves two blanks
// before kMeta.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Hap,
    testing::Values(
        HapCase{"HapQAlphaNoSnappy", 10, true, 1, false, 4,
                " -c:v hap_tvx -squish_stats 1 -format hap_q_alpha -dxt_encoder auto -compressor "
                "none  <META> "},
        HapCase{"HapJmpSnappy8Chunks", 9, false, 3, true, 8,
                " -c:v hap_tvx -squish_stats 1 -format hap -dxt_encoder jmp -compressor snappy "
                "-chunks 8 <META> "},
        HapCase{"HapSquishAlphaOneChunk", 9, true, 1, true, 1,
                " -c:v hap_tvx -squish_stats 1 -format hap_alpha -dxt_encoder squish -compressor "
                "snappy  <META> "},
        HapCase{"HapDefaultEncoder", 9, false, 2, true, 1,
                " -c:v hap_tvx -squish_stats 1 -format hap -dxt_encoder ffmpeg -compressor snappy "
                " <META> "},
        HapCase{"HapUnknownEncoderIsAuto", 9, false, 7, false, 1,
                " -c:v hap_tvx -squish_stats 1 -format hap -dxt_encoder auto -compressor none  "
                "<META> "},
        HapCase{"HapQIgnoresEncoderChoice", 10, false, 3, true, 2,
                " -c:v hap_tvx -squish_stats 1 -format hap_q -dxt_encoder auto -compressor snappy "
                "-chunks 2 <META> "}),
    [](const auto& info) { return std::string(info.param.name); });

// A GIF row: size and the two steps go into the info, flip and inputKind go straight to the
// builder, and text is the full expected -lavfi graph.
struct GifCase {
    const char* name;
    int width;
    int height;
    // Downscale step 8 halves 1920x1080 to 960x540, 13 turns 1280x720 into 960x540 and 18 keeps
    // the size; at step 0 a 15x9 frame stays at 1:1 rather than reaching zero.
    uint64_t downscaleStep;
    uint64_t colourStep;
    bool flip;
    FramePixelKind inputKind;
    const char* text;
};

void PrintTo(const GifCase& c, std::ostream* os) {
    *os << c.name;
}

class Gif : public testing::TestWithParam<GifCase> {};

TEST_P(Gif, FilterGraph) {
    const auto& c = GetParam();
    const wxCodecInfo info = Derived(15, [&](wxCodecInfo& i) {
        i.width = c.width;
        i.height = c.height;
        i.gifDownscaleStep = c.downscaleStep;
        i.gifColorsStep = c.colourStep;
    });
    const CodecOptions options = BuildGifOptions(info, c.flip, c.inputKind);
    EXPECT_EQ(options.codecText, c.text);
    EXPECT_TRUE(options.clearFilters);
    EXPECT_FALSE(options.colourFlag);
}

// The head before palettegen is vflip when flipped, then format=bgr24 for BGRA or After Effects
// ARGB or rgb48le for 16-bit RGBA, YUV adding none, then scale when the frame shrinks; with no
// head the graph reads [0:v] twice instead of splitting, as FullSizeYuvHasNoHead shows.
INSTANTIATE_TEST_SUITE_P(
    Graphs, Gif,
    testing::Values(
        GifCase{"HalfSizeFlippedBgra", 1920, 1080, 8, 18, true, K::Bgra8,
                " -lavfi "
                "[0:v]vflip,format=bgr24,scale=960:540:flags=lanczos,split=2[vs1][vs2];[vs1]"
                "palettegen=max_colors=256:stats_mode=single:reserve_transparent=false[pal],[vs2]["
                "pal]paletteuse=new=1:dither=sierra2_4a[out] -map [out] "},
        GifCase{"FullSizeYuvHasNoHead", 640, 360, 18, 13, false, K::Yuyv8,
                " -lavfi "
                "[0:v]palettegen=max_colors=186:stats_mode=single:reserve_transparent=false[pal],["
                "0:v][pal]paletteuse=new=1:dither=bayer:bayer_scale=3[out] -map [out] "},
        GifCase{"FullSizeAfterEffects16Bit", 640, 360, 18, 0, false, K::Rgba64EncoderInput,
                " -lavfi "
                "[0:v]format=rgb48le,split=2[vs1][vs2];[vs1]palettegen=max_colors=4:stats_mode="
                "single:reserve_transparent=false[pal],[vs2][pal]paletteuse=new=1:dither=bayer:"
                "bayer_scale=3[out] -map [out] "},
        GifCase{"TinyNeverScalesToZero", 15, 9, 0, 14, false, K::AfterEffectsArgb,
                " -lavfi "
                "[0:v]format=bgr24,scale=1:1:flags=lanczos,split=2[vs1][vs2];[vs1]palettegen=max_"
                "colors=200:stats_mode=single:reserve_transparent=false[pal],[vs2][pal]paletteuse="
                "new=1:dither=sierra2_4a[out] -map [out] "},
        GifCase{"ScaledYuv", 1280, 720, 13, 1, false, K::Yuv420Planar8,
                " -lavfi "
                "[0:v]scale=960:540:flags=lanczos,split=2[vs1][vs2];[vs1]palettegen=max_colors=18:"
                "stats_mode=single:reserve_transparent=false[pal],[vs2][pal]paletteuse=new=1:"
                "dither=bayer:bayer_scale=3[out] -map [out] "}),
    [](const auto& info) { return std::string(info.param.name); });

// A render faster than the 50 frames a second a GIF can play keeps every nth frame, each at its
// own time; the last frame's delay makes the delays sum to the render's length, never below the 2
// hundredths players honour.
struct FastGifCase {
    const char* name;
    float rate;
    // Rendered frame count; 0, an unknown length, writes no final delay.
    int frames;
    const char* head;       // "" when the graph keeps its own head
    const char* finalDelay; // "" when the muxer is told nothing
};

void PrintTo(const FastGifCase& c, std::ostream* os) {
    *os << c.name;
}

class FastGif : public testing::TestWithParam<FastGifCase> {};

TEST_P(FastGif, KeepsEvenlySpacedFramesAtTheRendersSpeed) {
    const auto& c = GetParam();
    // Full size and full colours fix the rest of the graph, so only the framestep head, the log
    // line and the final delay vary by row.
    const wxCodecInfo info = Derived(15, [&](wxCodecInfo& i) {
        i.width = 640;
        i.height = 360;
        i.gifDownscaleStep = 18;
        i.gifColorsStep = 18;
        i.frameRate = c.rate;
        i.frameCount = c.frames;
    });
    const CodecOptions options = BuildGifOptions(info, false, K::Yuyv8);
    const wxString graph =
        "palettegen=max_colors=256:stats_mode=single:reserve_transparent=false[pal],";
    // A non-empty head means the rate exceeds 50, so a framestep goes first, the graph must split,
    // and exactly one log line explains the dropped frames.
    if (*c.head) {
        EXPECT_TRUE(options.codecText.StartsWith(wxString(" -lavfi [0:v]") + c.head +
                                                 "split=2[vs1][vs2];[vs1]" + graph))
            << options.codecText;
        ASSERT_EQ(options.logLines.size(), 1u);
        EXPECT_TRUE(options.logLines[0].StartsWith("Animated GIF plays at most 50 frames a second"))
            << options.logLines[0];
    } else {
        EXPECT_TRUE(options.codecText.StartsWith(" -lavfi [0:v]" + graph)) << options.codecText;
        EXPECT_TRUE(options.logLines.empty());
    }
    // When written, the final delay comes after -map [out] at the very end.
    EXPECT_TRUE(options.codecText.EndsWith(wxString("-map [out] ") + c.finalDelay))
        << options.codecText;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FastGif,
    testing::Values(
        FastGifCase{"Sixty", 60.0f, 60, "framestep=2,", " -final_delay 3 "},
        FastGifCase{"SixtyOneFrameMore", 60.0f, 61, "framestep=2,", " -final_delay 2 "},
        FastGifCase{"NtscSixty", 60000.0f / 1001.0f, 60, "framestep=2,", " -final_delay 3 "},
        FastGifCase{"HundredTwenty", 120.0f, 120, "framestep=3,", " -final_delay 2 "},
        FastGifCase{"HundredFortyFour", 144.0f, 144, "framestep=3,", " -final_delay 2 "},
        FastGifCase{"Hundred", 100.0f, 100, "framestep=2,", " -final_delay 2 "},
        FastGifCase{"Fractional", 75.5f, 150, "framestep=2,", " -final_delay 3 "},
        // The last kept frame's true delay, 1 hundredth, would play as 10.
        FastGifCase{"LastDelayNeverBelowTwo", 100.0f, 37, "framestep=2,", " -final_delay 2 "},
        // A single frame is kept, for the whole length.
        FastGifCase{"OneFrame", 120.0f, 1, "framestep=3,", " -final_delay 2 "},
        FastGifCase{"UnknownLength", 60.0f, 0, "framestep=2,", ""},
        FastGifCase{"Fifty", 50.0f, 50, "", ""}, FastGifCase{"TwentyFour", 24.0f, 48, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Palette sizes run from 4 at step 0 to 256 at step 18, and the switch to sierra2_4a at step 14
// matches the 200 colours in TinyNeverScalesToZero.
TEST(Gif, ColourCountsOfEveryStep) {
    for (uint64_t step = 0; step <= 18; ++step) {
        const wxCodecInfo info = Derived(15, [&](wxCodecInfo& i) { i.gifColorsStep = step; });
        const wxString text = BuildGifOptions(info, false, K::Yuyv8).codecText;
        const int expected = static_cast<int>(4 + 14 * step);
        EXPECT_NE(text.Find(wxString::Format("max_colors=%d:", expected)), wxNOT_FOUND)
            << step << " " << text;
        EXPECT_NE(text.Find(step >= 14 ? "dither=sierra2_4a" : "dither=bayer:bayer_scale=3"),
                  wxNOT_FOUND)
            << step;
    }
}

} // namespace
} // namespace tvx
