// x264/x265 options: the codec text, the rate arithmetic and what the branch adds to the lists.

#include "core/session/X26xOptions.h"

#include "CodecFixture.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tvx {
namespace {

using test::command_lines::Derived;

// Marker passed as the metadata argument, so the tests can see where BuildX26xOptions splices it
// into the codec text: after the pixel format and before the rate-control text.
const wxString kMeta = "<META>";

// Golden check of every output field for the untouched kind-1 fixture with rawRgb true. The filter
// list gets the bt709 matrix scale, the x264 parameter list gets b_pyramid=0, and colourFlag is
// set alongside the colour description at the end of the codec text.
TEST(X26xOptions, DefaultH264) {
    const wxCodecInfo info = Derived(1);
    const CodecOptions options = BuildX26xOptions(info, "libx264", true, kMeta);
    EXPECT_EQ(options.codecText,
              " -c:v libx264  -preset faster -pix_fmt yuv420p  <META> -crf 15.3   -g 192  -bf 2  "
              "-color_primaries bt709 -color_trc bt709 -colorspace bt709  ");
    EXPECT_EQ(options.x264Params, std::vector<wxString>{"b_pyramid=0"});
    EXPECT_EQ(options.filters, std::vector<wxString>{"scale=out_color_matrix=bt709"});
    EXPECT_TRUE(options.colourFlag);
    EXPECT_TRUE(options.extraFilter.empty());
    EXPECT_FALSE(options.clearFilters);
}

// With rawRgb false the filter list stays empty, even though the codec text still carries the
// bt709 tags.
TEST(X26xOptions, YuvInputNeedsNoMatrixFilter) {
    const CodecOptions options = BuildX26xOptions(Derived(1), "libx264", false, kMeta);
    EXPECT_TRUE(options.filters.empty());
}

// colorRange 2 adds out_range=full to the same scale filter and appends -color_range pc after the
// colour description.
TEST(X26xOptions, FullRangeRgbIsConvertedToFullRange) {
    const wxCodecInfo info = Derived(1, [](wxCodecInfo& i) { i.colorRange = 2; });
    const CodecOptions options = BuildX26xOptions(info, "libx264", true, kMeta);
    EXPECT_EQ(options.filters,
              std::vector<wxString>{"scale=out_color_matrix=bt709:out_range=full"});
    EXPECT_TRUE(options.codecText.EndsWith(
        " -color_primaries bt709 -color_trc bt709 -colorspace bt709  -color_range pc "));
}

// At 720x576 the matrix part of the filter is dropped and only the range conversion stays. The
// codec text then has no bt709 tags and ends with -color_range pc right after -bf 2. With rawRgb
// false there is still no filter at all.
TEST(X26xOptions, FullRangeAtStandardDefinitionIsConvertedToo) {
    const wxCodecInfo info = Derived(1, [](wxCodecInfo& i) {
        i.colorRange = 2;
        i.width = 720;
        i.height = 576;
    });
    EXPECT_EQ(BuildX26xOptions(info, "libx264", true, kMeta).filters,
              std::vector<wxString>{"scale=out_range=full"});
    EXPECT_TRUE(BuildX26xOptions(info, "libx264", false, kMeta).filters.empty());
    const wxString text = BuildX26xOptions(info, "libx264", true, kMeta).codecText;
    EXPECT_TRUE(text.EndsWith("-g 192  -bf 2  -color_range pc ")) << text;
}

struct RateCase {
    const char* name;
    int kind;
    // Captureless lambdas in the case tables convert to this plain function pointer, which edits
    // the fixture info before the options are built.
    void (*tweak)(wxCodecInfo&);
    const char* text;
};

// Lets gtest label a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class RateControl : public testing::TestWithParam<RateCase> {};

TEST_P(RateControl, Text) {
    // The same info drives both checks, so the standalone rate text and the one embedded in the
    // codec text must agree.
    const wxCodecInfo info = Derived(GetParam().kind, GetParam().tweak);
    EXPECT_EQ(X26xRateControlText(info), GetParam().text);
    // The same text sits in the codec text between the metadata and the tail.
    const CodecOptions options = BuildX26xOptions(info, "libx264", false, kMeta);
    // CRF texts end in a space while bitrate texts do not. The extra space appended here matches
    // the gap before -g in either form, so one pattern serves every case.
    EXPECT_NE(options.codecText.Find(kMeta + " " + GetParam().text + " "), wxNOT_FOUND)
        << options.codecText;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RateControl,
    testing::Values(
        RateCase{"Quality70", 1, [](wxCodecInfo&) {}, "-crf 15.3 "},
        RateCase{"Quality0", 1, [](wxCodecInfo& i) { i.quality = 0; }, "-crf 51.0 "},
        RateCase{"Quality50", 1, [](wxCodecInfo& i) { i.quality = 50; }, "-crf 25.5 "},
        RateCase{"Quality98", 3, [](wxCodecInfo& i) { i.quality = 98; }, "-crf 1.0 "},
        RateCase{"LosslessH265", 3, [](wxCodecInfo& i) { i.quality = 100; }, "-crf 0.0 "},
        RateCase{"LosslessH264At99", 1, [](wxCodecInfo& i) { i.quality = 99; }, "-crf 0.0 "},
        RateCase{"BitRate4", 1, [](wxCodecInfo& i) { i.rateMode = 2; },
                 "-b:v 4.124M -maxrate 5.497M -bufsize 8.247M"},
        RateCase{"BitRateAtLimit", 3,
                 [](wxCodecInfo& i) {
                     // The expected bitrate texts fit the requested rate divided by 0.97: 900
                     // gives 927.835 and 4 gives 4.124. Bufsize is twice that and maxrate about
                     // 1.333 times it.
                     i.rateMode = 2;
                     i.bitrateMbps = 900;
                 },
                 "-b:v 927.835M -maxrate 1236.804M -bufsize 1855.670M"},
        RateCase{"FileSize30fps", 1,
                 [](wxCodecInfo& i) {
                     // In the file-size cases the expected maxrate is 1.5 times the bitrate and
                     // the bufsize 4 times it. Here the bufsize is held at the 2147.000M ceiling
                     // instead of 4 × 556.909.
                     i.rateMode = 3;
                     i.frameRate = 30.0f;
                     i.frameCount = 300;
                 },
                 "-b:v 556.909M -maxrate 835.363M -bufsize 2147.000M"},
        RateCase{"FileSizeWithAudio", 1,
                 [](wxCodecInfo& i) {
                     // The same 1500 frames at 25 fps give 92.330M here against 92.818M in the
                     // next case, which differs only in leaving hasAudio false.
                     i.rateMode = 3;
                     i.frameRate = 25.0f;
                     i.frameCount = 1500;
                     i.hasAudio = true;
                     i.audioTotalKbps = 512;
                 },
                 "-b:v 92.330M -maxrate 138.495M -bufsize 369.320M"},
        RateCase{"FileSizeAudioIgnoredWithoutAudio", 1,
                 [](wxCodecInfo& i) {
                     // audioTotalKbps alone does not lower the video rate; it counts only when
                     // hasAudio is set.
                     i.rateMode = 3;
                     i.frameRate = 25.0f;
                     i.frameCount = 1500;
                     i.audioTotalKbps = 512;
                 },
                 "-b:v 92.818M -maxrate 139.227M -bufsize 371.272M"},
        RateCase{"FileSizeNoFrames", 1,
                 [](wxCodecInfo& i) {
                     // With zero frames there is no duration to spread the target over. All three
                     // values sit at the 2147.000M ceiling rather than failing.
                     i.rateMode = 3;
                     i.frameCount = 0;
                 },
                 "-b:v 2147.000M -maxrate 2147.000M -bufsize 2147.000M"},
        RateCase{"FileSizeUltrafast", 1,
                 [](wxCodecInfo& i) {
                     i.rateMode = 3;
                     // Speed 8 raises the file-size bitrate from 92.818M to 96.110M for the same
                     // 1500 frames at 25 fps.
                     i.speed = 8;
                     i.frameRate = 25.0f;
                     i.frameCount = 1500;
                 },
                 "-b:v 96.110M -maxrate 144.164M -bufsize 384.438M"},
        RateCase{"FileSizeTinyTargetKeepsAFloor", 1,
                 [](wxCodecInfo& i) {
                     i.rateMode = 3;
                     // A target this small for 100000 frames plus audio is held at a 0.001M floor
                     // rather than reaching zero or going negative. Bufsize keeps its 4× ratio at
                     // 0.004M.
                     i.fileSizeGB = 0.001;
                     i.frameCount = 100000;
                     i.hasAudio = true;
                     i.audioTotalKbps = 320;
                 },
                 "-b:v 0.001M -maxrate 0.001M -bufsize 0.004M"},
        RateCase{"YouTube2997", 14,
                 [](wxCodecInfo& i) {
                     // For kind 14, rateMode 1 here and 3 in the next case both yield bitrate text
                     // that follows the frame rate: 17.488M at 29.97 fps and 26.258M at 60 fps.
                     // Maxrate is about 1.333 times and bufsize twice the bitrate.
                     i.frameRate = 29.97f;
                     i.rateMode = 1;
                 },
                 "-b:v 17.488M -maxrate 23.311M -bufsize 34.976M"},
        RateCase{"YouTube60", 14,
                 [](wxCodecInfo& i) {
                     i.frameRate = 60.0f;
                     i.rateMode = 3;
                 },
                 "-b:v 26.258M -maxrate 35.002M -bufsize 52.516M"},
        RateCase{"YouTubeUltrafast", 14,
                 [](wxCodecInfo& i) {
                     // With speed 8, kind 14 switches to -crf 19.0 even though rateMode is 2.
                     i.speed = 8;
                     i.rateMode = 2;
                 },
                 "-crf 19.0 "}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    int kind;
    void (*tweak)(wxCodecInfo&);
    bool rawRgb;
    const char* codecText;
    bool colourFlag;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class X26xCodecText : public testing::TestWithParam<LineCase> {};

// Kind 2 maps to libx264rgb and kind 3 to libx265. Any other kind, including 14, maps to libx264.
const char* LibraryFor(int kind) {
    return kind == 2 ? "libx264rgb" : (kind == 3 ? "libx265" : "libx264");
}

TEST_P(X26xCodecText, Golden) {
    const wxCodecInfo info = Derived(GetParam().kind, GetParam().tweak);
    const CodecOptions options =
        BuildX26xOptions(info, LibraryFor(GetParam().kind), GetParam().rawRgb, kMeta);
    EXPECT_EQ(options.codecText, GetParam().codecText);
    EXPECT_EQ(options.colourFlag, GetParam().colourFlag);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, X26xCodecText,
    testing::Values(
        LineCase{"H264LosslessHas444AndNoProfile", 1,
                 [](wxCodecInfo& i) {
                     // Quality 100 on libx264 adds -qp 0, forces yuv444p and drops the profile and
                     // level, so the h264Profile set next has no effect.
                     i.quality = 100;
                     i.h264Profile = 2;
                 },
                 false,
                 " -c:v libx264 -qp 0  -preset faster -pix_fmt yuv444p  <META> -crf 0.0   -g 192 "
                 " -bf 2  -color_primaries bt709 -color_trc bt709 -colorspace bt709  ",
                 true},
        LineCase{"H264MainSlowGop", 1,
                 [](wxCodecInfo& i) {
                     // Profile 2 yields main at level 4.2, speed 2 yields -preset slow, and gop
                     // feeds -g.
                     i.h264Profile = 2;
                     i.speed = 2;
                     i.gop = 25;
                 },
                 false,
                 " -c:v libx264 -profile:v main -level 4.2  -preset slow -pix_fmt yuv420p  <META> "
                 "-crf 15.3   -g 25  -bf 2  -color_primaries bt709 -color_trc bt709 -colorspace "
                 "bt709  ",
                 true},
        LineCase{"H264BaselineTuneFilm", 1,
                 [](wxCodecInfo& i) {
                     // Profile 1 yields baseline at level 3.2. Tune 3 appends -tune film at the
                     // very end, after the colour description.
                     i.h264Profile = 1;
                     i.tune = 3;
                 },
                 false,
                 " -c:v libx264 -profile:v baseline -level 3.2  -preset faster -pix_fmt yuv420p  "
                 "<META> -crf 15.3   -g 192  -bf 2  -color_primaries bt709 -color_trc bt709 "
                 "-colorspace bt709  -tune film  ",
                 true},
        LineCase{"H264Sd576HasNoColourDescription", 1,
                 [](wxCodecInfo& i) {
                     // At 720x576 kind 1 gets no bt709 tags and colourFlag is false, even with
                     // rawRgb true.
                     i.width = 720;
                     i.height = 576;
                 },
                 true,
                 " -c:v libx264  -preset faster -pix_fmt yuv420p  <META> -crf 15.3   -g 192  -bf "
                 "2  ",
                 false},
        LineCase{"H264TenBit422", 1,
                 [](wxCodecInfo& i) {
                     // bitDepth 2 with chroma 3 picks the 10-bit 4:2:2 format yuv422p10le.
                     i.bitDepth = 2;
                     i.chroma = 3;
                 },
                 false,
                 " -c:v libx264  -preset faster -pix_fmt yuv422p10le  <META> -crf 15.3   -g 192  "
                 "-bf 2  -color_primaries bt709 -color_trc bt709 -colorspace bt709  ",
                 true},
        LineCase{"H264Rgb", 2, [](wxCodecInfo& i) { i.tune = 2; }, true,
                 " -c:v libx264rgb  -preset faster  <META> -crf 15.3   -g 192  -tune animation  ",
                 true},
        LineCase{"H265Hvc1", 3, [](wxCodecInfo& i) { i.tune = 4; }, false,
                 " -c:v libx265  -tag:v hvc1 -bsf:v hevc_mp4toannexb  -preset faster -pix_fmt "
                 "yuv420p  <META> -crf 15.3   -g 192  -color_primaries bt709 -color_trc bt709 "
                 "-colorspace bt709  ",
                 true},
        LineCase{"H265LosslessNoTag", 3,
                 [](wxCodecInfo& i) {
                     // Lossless libx265 uses -x265-params lossless=1 rather than -qp 0. Clearing
                     // hevcTagHvc1 removes the -tag:v hvc1 and bitstream-filter pair seen in the
                     // previous case, and full range appends -color_range pc.
                     i.quality = 100;
                     i.hevcTagHvc1 = false;
                     i.colorRange = 2;
                 },
                 false,
                 " -c:v libx265 -x265-params lossless=1  -preset faster -pix_fmt yuv444p  <META> "
                 "-crf 0.0   -g 192  -color_primaries bt709 -color_trc bt709 -colorspace bt709  "
                 "-color_range pc ",
                 true},
        LineCase{"YouTubeSd576KeepsBt709", 14,
                 [](wxCodecInfo& i) {
                     // Unlike kind 1, kind 14 keeps the bt709 tags at 720x576. Neither tune 2 nor
                     // profile 1 shows in its text, and it gets no -bf.
                     i.width = 720;
                     i.height = 576;
                     i.tune = 2;
                     i.h264Profile = 1;
                 },
                 false,
                 " -c:v libx264  -preset faster -pix_fmt yuv420p  <META> -b:v 2.918M -maxrate "
                 "3.889M -bufsize 5.835M  -g 192  -color_primaries bt709 -color_trc bt709 "
                 "-colorspace bt709  ",
                 true},
        LineCase{"SpeedOutOfRangeCountsAsFaster", 1, [](wxCodecInfo& i) { i.speed = 12; }, false,
                 " -c:v libx264  -preset faster -pix_fmt yuv420p  <META> -crf 15.3   -g 192  -bf "
                 "2  -color_primaries bt709 -color_trc bt709 -colorspace bt709  ",
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the kind-1 libx264 fixture gets b_pyramid=0. The libx265, kind-14 and libx264rgb fixtures
// get an empty list, and the rgb fixture also gets no matrix filter despite rawRgb being true.
TEST(X26xOptions, ListsOnlyH264GetsBPyramidAndRgbH264NoMatrix) {
    EXPECT_TRUE(BuildX26xOptions(Derived(3), "libx265", true, kMeta).x264Params.empty());
    EXPECT_TRUE(BuildX26xOptions(Derived(14), "libx264", true, kMeta).x264Params.empty());
    const CodecOptions rgb = BuildX26xOptions(Derived(2), "libx264rgb", true, kMeta);
    EXPECT_TRUE(rgb.filters.empty());
    EXPECT_TRUE(rgb.x264Params.empty());
}

} // namespace
} // namespace tvx
