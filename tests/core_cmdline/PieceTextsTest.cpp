// The small texts the video line is assembled from: numbers, rates, checks, VR options and the
// raw pixel formats.

#include "WxPrint.h"
#include "core/session/CommandText.h"
#include "core/session/FrameRateText.h"
#include "core/session/RawPixelFormat.h"
#include "core/session/VideoChecks.h"
#include "core/session/VrOptions.h"

#include <clocale>
#include <gtest/gtest.h>
#include <ostream>

namespace tvx {
namespace {

// The first three checks show rounding to the requested number of decimals with trailing zeros
// kept, as 2147.0 at 3 decimals gives "2147.000".
TEST(CommandText, FormatFixedRoundsLikePrintfAndIgnoresTheLocale) {
    EXPECT_EQ(FormatFixed(15.300000190734863, 1), "15.3");
    EXPECT_EQ(FormatFixed(2147.0, 3), "2147.000");
    EXPECT_EQ(FormatFixed(0.0005, 3), "0.001"); // 0.0005 is stored just above the half
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");   // an exact half rounds to even, as printf does
    // setlocale returns null when the German locale is not installed; the check below then still
    // runs, only without a comma-separator locale in force.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FormatFixed(29.97, 6), "29.970000");
    // Only a successful switch is undone, and the numeric locale goes back to "C" so later tests
    // format with a dot.
    if (previous != nullptr)
        std::setlocale(LC_NUMERIC, "C");
}

// The prefix is written once before the first item and the separator only between items, so an
// empty list yields no prefix at all and a single item yields no separator.
TEST(CommandText, JoinOptionsGivesNothingForAnEmptyList) {
    EXPECT_EQ(JoinOptions({}, "-vf ", ","), "");
    EXPECT_EQ(JoinOptions({"setfield=prog"}, "-vf ", ","), "-vf setfield=prog");
    EXPECT_EQ(JoinOptions({"write_colr", "faststart"}, "-movflags +", "+"),
              "-movflags +write_colr+faststart");
}

// One frame-rate row: name labels the test, text is the expected rate string and ntsc whether the
// rate was recognised as a 1001-denominator rate.
struct RateCase {
    const char* name;
    float rate;
    const char* text;
    bool ntsc;
};

// gtest finds this overload by argument-dependent lookup and prints only the row name in failure
// output instead of a byte dump of the struct.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameRate : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, TextAndNtscFlag) {
    // A recognised rate is written as an exact fraction, e.g. 29.97 x 1001 = 29999.97, next to
    // 30000, gives "30000/1001"; whole rates such as 25 come out bare and other rates such as
    // 12.34 with six decimals.
    const FrameRateText text = MakeFrameRateText(GetParam().rate);
    EXPECT_EQ(text.text, GetParam().text);
    EXPECT_EQ(text.ntsc, GetParam().ntsc);
}

// The lambda makes each row's name the test-name suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rates, FrameRate,
    testing::Values(RateCase{"Pal", 25.0f, "25", false}, RateCase{"Film", 24.0f, "24", false},
                    RateCase{"Ntsc2997", 29.97f, "30000/1001", true},
                    RateCase{"Ntsc23976", 23.976f, "24000/1001", true},
                    RateCase{"Ntsc5994", 59.94f, "60000/1001", true},
                    RateCase{"Ntsc11988", 119.88f, "120000/1001", true},
                    RateCase{"Ntsc4795", 47.952f, "48000/1001", true},
                    // 15.2 x 1001 is near 15215, which is no NTSC rate: it keeps its own value.
                    RateCase{"NotNtsc152", 15.2f, "15.200000", false},
                    RateCase{"NotNtsc1234", 12.34f, "12.340000", false},
                    // x 1001 exactly halfway between two integers.
                    RateCase{"ExactHalf", 12.5f, "12.500000", false},
                    RateCase{"ExactHalfSmall", 0.5f, "0.500000", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A size-check row: fullChroma and chroma422 tell the check how the format subsamples, chromaName
// is echoed in the message, and message is the expected text, empty when the size passes.
struct OddCase {
    const char* name;
    int width;
    int height;
    bool fullChroma;
    bool chroma422;
    const char* chromaName;
    const char* message;
};

void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

class OddSize : public testing::TestWithParam<OddCase> {};

TEST_P(OddSize, Message) {
    const auto& c = GetParam();
    // When both sides are odd the suggestion quotes the width, so 1921x1081 yields "1920 or 1922";
    // with 4:2:2 only the width must be even, full chroma accepts any size and negative sizes
    // produce no message.
    EXPECT_EQ(OddSizeMessage(c.width, c.height, c.fullChroma, c.chroma422, c.chromaName),
              wxString::FromUTF8(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OddSize,
    testing::Values(
        OddCase{"Even", 1920, 1080, false, false, "YUV420", ""},
        OddCase{"OddHeight420", 1920, 1081, false, false, "YUV420",
                "Height cannot be odd ! (Pixel Format : YUV420)\n1081 is odd ! But you can use "
                "1080 or 1082"},
        OddCase{"BothOdd420", 1921, 1081, false, false, "YUV420",
                "Height and Width cannot be odd ! (Pixel Format : YUV420)\n1921 is odd ! But you "
                "can use 1920 or 1922"},
        OddCase{"OddWidth420", 1921, 1080, false, false, "YUV420",
                "Width cannot be odd ! (Pixel Format : YUV420)\n1921 is odd ! But you can use "
                "1920 or 1922"},
        OddCase{"OddHeight422Passes", 1920, 1081, false, true, "YUV422", ""},
        OddCase{"OddWidth422", 721, 487, false, true, "YUV422",
                "Width cannot be odd ! (Pixel Format : YUV422)\n721 is odd ! But you can use 720 "
                "or 722"},
        OddCase{"Rgb", 1921, 1081, true, false, "RGB", ""},
        OddCase{"Yuv444", 1921, 1081, true, false, "YUV444", ""},
        OddCase{"NegativeIsNotOdd", -3, -5, false, false, "YUV420", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Container 3 passes kinds 1, 2, 3 and 14 and rejects 4, 9, 10, 13 and 15; in containers 1, 2 and
// 4 kind 15 passes while kinds 0 and 16 are still rejected.
TEST(VideoChecks, ContainerAndInterlace) {
    const wxString mp4Message = "** Only x26* codecs can be of .mp4 extension ! ** ";
    for (int kind : {1, 2, 3, 14})
        EXPECT_EQ(ContainerCheckMessage(3, kind), "") << kind;
    for (int kind : {4, 9, 10, 13, 15})
        EXPECT_EQ(ContainerCheckMessage(3, kind), mp4Message) << kind;
    for (int container : {1, 2, 4}) {
        EXPECT_EQ(ContainerCheckMessage(container, 15), "");
        EXPECT_EQ(ContainerCheckMessage(container, 0), mp4Message);
        EXPECT_EQ(ContainerCheckMessage(container, 16), mp4Message);
    }
    // Only field order 3 is rejected; orders 0, 1, 2 and 4 give an empty message.
    EXPECT_EQ(InterlaceCheckMessage(3),
              "Interlacing mode not supported ! Please contact support and provide a project "
              "sample");
    for (int order : {0, 1, 2, 4})
        EXPECT_EQ(InterlaceCheckMessage(order), "");
}

// A VR row: facts feeds MakeVrText and text is the whole expected option string, a single blank
// when no option is written.
struct VrCase {
    const char* name;
    VrFacts facts;
    const char* text;
};

void PrintTo(const VrCase& c, std::ostream* os) {
    *os << c.name;
}

class Vr : public testing::TestWithParam<VrCase> {};

TEST_P(Vr, Text) {
    EXPECT_EQ(MakeVrText(GetParam().facts), GetParam().text);
}

// The defaults describe a stereo, non-Premiere render with layout -1, so a row turns ambisonic
// audio on only by passing premiere, four channels and a layout.
VrFacts VrOf(int mode, bool premiere = false, int channels = 2, int layout = -1,
             bool multiTrack = false, bool noVrMetadata = false) {
    VrFacts facts;
    facts.vrMode = mode;
    facts.isPremiereFamily = premiere;
    facts.audioChannels = channels;
    facts.ambisonicLayout = layout;
    facts.audioMultiTrack = multiTrack;
    facts.noVrMetadata = noVrMetadata;
    return facts;
}

// Modes 3 to 5 are 360-degree layouts with v2=0:v1=1 and modes 6 to 8 add h_fov=180 with
// v2=1:v1=0; periphonic audio is written only for a Premiere-family render with four channels on
// one track and VR metadata allowed, even in modes 1 and 2, and layout 1 swaps the last two
// channel-map entries (0,1,3,2).
INSTANTIATE_TEST_SUITE_P(
    Modes, Vr,
    testing::Values(
        VrCase{"None", VrOf(1), " "}, VrCase{"Auto", VrOf(2), " "},
        VrCase{"Vr360Mono", VrOf(3),
               " -vr_video projection=equirectangular:stereo_layout=mono:v2=0:v1=1"},
        VrCase{"Vr360LeftRight", VrOf(4),
               " -vr_video projection=equirectangular:stereo_layout=left-right:v2=0:v1=1"},
        VrCase{"Vr360TopBottom", VrOf(5),
               " -vr_video projection=equirectangular:stereo_layout=top-bottom:v2=0:v1=1"},
        VrCase{"Vr180Mono", VrOf(6),
               " -vr_video projection=equirectangular:stereo_layout=mono:h_fov=180:v2=1:v1=0"},
        VrCase{"Vr180LeftRight", VrOf(7),
               " -vr_video "
               "projection=equirectangular:stereo_layout=left-right:h_fov=180:v2=1:v1=0"},
        VrCase{"Vr180TopBottom", VrOf(8),
               " -vr_video "
               "projection=equirectangular:stereo_layout=top-bottom:h_fov=180:v2=1:v1=0"},
        VrCase{"AmbisonicAloneLayout1", VrOf(1, true, 4, 1),
               " -vr_audio type=periphonic:channel_map=0,1,3,2"},
        VrCase{"AmbisonicAloneLayout0", VrOf(2, true, 4, 0),
               " -vr_audio type=periphonic:channel_map=0,1,2,3"},
        VrCase{"Vr360WithAmbisonic", VrOf(3, true, 4, 0),
               " -vr_video projection=equirectangular:stereo_layout=mono:v2=0:v1=1 -vr_audio "
               "type=periphonic:channel_map=0,1,2,3"},
        VrCase{"FourChannelsOutsidePremiere", VrOf(1, false, 4, 0), " "},
        VrCase{"FourMultiTrackChannels", VrOf(1, true, 4, 0, true), " "},
        VrCase{"GifWritesNone", VrOf(5, true, 4, 0, false, true), " "}),
    [](const auto& info) { return std::string(info.param.name); });

// Each output kind maps to the raw pixel format name given to the encoder and whether it is RGB;
// After Effects ARGB, None and both host kinds all map to bgr32 RGB.
TEST(RawPixelFormat, ByOutputKind) {
    using K = FramePixelKind;
    struct Row {
        K kind;
        const char* name;
        bool rgb;
    };
    const Row rows[] = {{K::Rgba64EncoderInput, "rgba64le", true},
                        {K::Bgra8, "bgra", true},
                        {K::Yuyv8, "yuyv422", false},
                        {K::Yuv420Planar8, "yuv420p", false},
                        {K::Yuv422Planar10, "yuv422p10le", false},
                        {K::AfterEffectsArgb, "bgr32", true},
                        {K::None, "bgr32", true},
                        {K::HostVuya, "bgr32", true},
                        {K::HostBgraUpper, "bgr32", true}};
    for (const auto& row : rows) {
        // The enum is cast to int so a failing row is named by its number.
        EXPECT_STREQ(RawPixelFormatFor(row.kind).name, row.name) << int(row.kind);
        EXPECT_EQ(RawPixelFormatFor(row.kind).rgb, row.rgb) << int(row.kind);
    }
}

} // namespace
} // namespace tvx
