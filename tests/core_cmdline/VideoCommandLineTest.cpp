// Whole video and mux command lines: one per codec kind, and the choices that depend on the host
// and the render (temporary video file, audio input, movie flags, filters, checks).

#include "core/session/VideoCommandLine.h"

#include "CodecFixture.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tvx {
namespace {

using test::command_lines::Derived;
using K = FramePixelKind;

// An exporter render of an 8-bit BGRA frame that the encoder flips, video only.
VideoLaunchFacts ExporterFacts() {
    // Video and mux output share one path, so only a render that must mux gets a separate
    // temporary video name; the two prefixes differ so each expected line shows which prefix it
    // starts with.
    VideoLaunchFacts facts;
    facts.isPremiereFamily = true;
    facts.flip = true;
    facts.inputPixelKind = facts.outputPixelKind = K::Bgra8;
    facts.videoCommandPrefix = "<P0> ";
    facts.videoOutputPath = "/out/clip.mov";
    facts.muxCommandPrefix = "<P2> ";
    facts.muxOutputPath = "/out/clip.mov";
    // The encoder version text closes every -metadata:s encoder tag, after the TVX version.
    facts.encoderVersionText = "4.1.103";
    return facts;
}

// The expected full encode line for one codec kind under ExporterFacts.
struct KindLine {
    int kind;
    const char* videoLine;
};

void PrintTo(const KindLine& c, std::ostream* os) {
    *os << "kind " << c.kind;
}

class EveryKind : public testing::TestWithParam<KindLine> {};

TEST_P(EveryKind, VideoLine) {
    wxCodecInfo info = Derived(GetParam().kind);
    // The derived defaults give 25 fps 1920x1080 BGRA frames read from stdin ("-i -") and a zero
    // timecode, and the flip puts vflip right after the field filter.
    const VideoCommandLines lines = BuildVideoCommandLines(info, ExporterFacts());
    EXPECT_EQ(lines.videoCommandLine, GetParam().videoLine);
    EXPECT_FALSE(lines.failed);
    EXPECT_TRUE(lines.messages.empty());
    // With one process and no audio the encode writes straight to the final path.
    EXPECT_EQ(lines.videoOutputPath, "/out/clip.mov");
    EXPECT_EQ(lines.quotedVideoOutputPath, "\"/out/clip.mov\"");
    EXPECT_EQ(lines.quotedFinalOutputPath, ""); // one stream: nothing is muxed
}

// x264 kinds 1 and 14 and x265 kind 3 add BT.709 tags and a colour-matrix scale for the RGB input,
// kind 1 also -bf 2 with b_pyramid=0; kind 2 keeps write_colr but drops pix_fmt, tags and scale;
// ProRes and Hap place timecode and encoder tag where kMeta sat, Hap with no movie flags; kind 14
// uses bitrate limits instead of -crf, and kind 15 a graph with no -vf.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryKind,
    testing::Values(
        KindLine{1, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v libx264  -preset faster -pix_fmt yuv420p  -timecode 00:00:00:00  "
                    "-metadata:s encoder=\"H264 Q=70 S=5, TVX 1.12.2 4.1.103\" -crf 15.3   -g 192  "
                    "-bf 2  -color_primaries bt709 -color_trc bt709 -colorspace bt709   -movflags "
                    "+write_colr   -x264-params b_pyramid=0 -vf "
                    "setfield=prog,vflip,scale=out_color_matrix=bt709   \"/out/clip.mov\""},
        KindLine{2, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v libx264rgb  -preset faster  -timecode 00:00:00:00  -metadata:s "
                    "encoder=\"H264 RGB Q=70 S=5, TVX 1.12.2 4.1.103\" -crf 15.3   -g 192   "
                    "-movflags +write_colr   -vf setfield=prog,vflip   \"/out/clip.mov\""},
        KindLine{3, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v libx265  -tag:v hvc1 -bsf:v hevc_mp4toannexb  -preset faster "
                    "-pix_fmt yuv420p  -timecode 00:00:00:00  -metadata:s encoder=\"H265 Q=70 S=5, "
                    "TVX 1.12.2 4.1.103\" -crf 15.3   -g 192  -color_primaries bt709 -color_trc "
                    "bt709 -colorspace bt709   -movflags +write_colr   -vf "
                    "setfield=prog,vflip,scale=out_color_matrix=bt709   \"/out/clip.mov\""},
        KindLine{4,
                 "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i -  "
                 " -c:v prores_ks -vendor apl0 -profile:v 0  -timecode 00:00:00:00  -metadata:s "
                 "encoder=\"ProRes Proxy, TVX 1.12.2 4.1.103\"  -pix_fmt yuv422p10le  -color_range "
                 "mpeg -color_primaries bt709 -color_trc bt709 -colorspace bt709  -adobe_compat 1 "
                 "-q:v 12  -quant_mat lt   -movflags +write_colr -vf "
                 "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709   "
                 "\"/out/clip.mov\""},
        KindLine{5, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v prores_ks -vendor apl0 -profile:v 1  -timecode 00:00:00:00  "
                    "-metadata:s encoder=\"ProRes LT, TVX 1.12.2 4.1.103\"  -pix_fmt yuv422p10le  "
                    "-color_range mpeg -color_primaries bt709 -color_trc bt709 -colorspace bt709  "
                    "-adobe_compat 1 -q:v 5   -movflags +write_colr -vf "
                    "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709 "
                    "  \"/out/clip.mov\""},
        KindLine{6, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v prores_ks -vendor apl0 -profile:v 2  -timecode 00:00:00:00  "
                    "-metadata:s encoder=\"ProRes Standard, TVX 1.12.2 4.1.103\"  -pix_fmt "
                    "yuv422p10le  -color_range mpeg -color_primaries bt709 -color_trc bt709 "
                    "-colorspace bt709  -adobe_compat 1 -q:v 4   -movflags +write_colr -vf "
                    "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709 "
                    "  \"/out/clip.mov\""},
        KindLine{7, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v prores_ks -vendor apl0 -profile:v 3  -timecode 00:00:00:00  "
                    "-metadata:s encoder=\"ProRes HQ, TVX 1.12.2 4.1.103\"  -pix_fmt yuv422p10le  "
                    "-color_range mpeg -color_primaries bt709 -color_trc bt709 -colorspace bt709  "
                    "-adobe_compat 1 -q:v 4   -movflags +write_colr -vf "
                    "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709 "
                    "  \"/out/clip.mov\""},
        KindLine{8, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v prores_ks -vendor apl0 -profile:v 4  -timecode 00:00:00:00  "
                    "-metadata:s encoder=\"ProRes 4444 A16, TVX 1.12.2 4.1.103\"  -pix_fmt "
                    "yuv444p10le  -color_range mpeg -color_primaries bt709 -color_trc bt709 "
                    "-colorspace bt709  -adobe_compat 1 -q:v 3   -movflags +write_colr -vf "
                    "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709 "
                    "  \"/out/clip.mov\""},
        KindLine{9, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i "
                    "-   -c:v hap_tvx -squish_stats 1 -format hap -dxt_encoder ffmpeg -compressor "
                    "snappy  -timecode 00:00:00:00  -metadata:s encoder=\"Hap, TVX 1.12.2 "
                    "4.1.103\"   -vf setfield=prog,vflip   \"/out/clip.mov\""},
        KindLine{10, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   "
                     "-i -   -c:v hap_tvx -squish_stats 1 -format hap_q -dxt_encoder auto "
                     "-compressor snappy  -timecode 00:00:00:00  -metadata:s encoder=\"Hap Q, TVX "
                     "1.12.2 4.1.103\"   -vf setfield=prog,vflip   \"/out/clip.mov\""},
        KindLine{11,
                 "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   -i -  "
                 " -c:v prores_ks -vendor apl0 -profile:v 4  -timecode 00:00:00:00  -metadata:s "
                 "encoder=\"ProRes 4444 Light A16, TVX 1.12.2 4.1.103\"  -pix_fmt yuv444p10le  "
                 "-color_range mpeg -color_primaries bt709 -color_trc bt709 -colorspace bt709  "
                 "-adobe_compat 1 -q:v 6  -quant_mat hq   -movflags +write_colr -vf "
                 "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix=bt709   "
                 "\"/out/clip.mov\""},
        KindLine{12, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   "
                     "-i -   -c:v prores_ks -vendor apl0 -profile:v 5  -timecode 00:00:00:00  "
                     "-metadata:s encoder=\"ProRes 4444 XQ A16, TVX 1.12.2 4.1.103\"  -pix_fmt "
                     "yuv444p10le  -color_range mpeg -color_primaries bt709 -color_trc bt709 "
                     "-colorspace bt709  -adobe_compat 1 -q:v 2   -movflags +write_colr -vf "
                     "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix="
                     "bt709   \"/out/clip.mov\""},
        KindLine{13, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   "
                     "-i -   -c:v prores_ks -vendor apl0 -profile:v 3  -timecode 00:00:00:00  "
                     "-metadata:s encoder=\"ProRes Ultra, TVX 1.12.2 4.1.103\"  -pix_fmt "
                     "yuv422p10le  -color_range mpeg -color_primaries bt709 -color_trc bt709 "
                     "-colorspace bt709  -adobe_compat 1 -q:v 2   -movflags +write_colr -vf "
                     "setfield=prog,vflip,scale=in_range=full:out_range=mpeg:out_color_matrix="
                     "bt709   \"/out/clip.mov\""},
        KindLine{14, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   "
                     "-i -   -c:v libx264  -preset faster -pix_fmt yuv420p  -timecode 00:00:00:00  "
                     "-metadata:s encoder=\"H264 YouTube S=5, TVX 1.12.2 4.1.103\" -b:v 14.588M "
                     "-maxrate 19.446M -bufsize 29.176M  -g 192  -color_primaries bt709 -color_trc "
                     "bt709 -colorspace bt709   -movflags +write_colr   -vf "
                     "setfield=prog,vflip,scale=out_color_matrix=bt709   \"/out/clip.mov\""},
        KindLine{15, "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format bgra   "
                     "-i -   -lavfi "
                     "[0:v]vflip,format=bgr24,split=2[vs1][vs2];[vs1]palettegen=max_colors=256:"
                     "stats_mode=single:reserve_transparent=false[pal],[vs2][pal]paletteuse=new=1:"
                     "dither=sierra2_4a[out] -map [out]      \"/out/clip.mov\""}),
    [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

// Two processes with audio and muxNeeded make the encode write path + ".video.mov" and a second
// line mux it with the separate AAC file into the final path.
TEST(VideoLine, AfterEffectsWithAudioEncodesATemporaryFileAndMuxes) {
    wxCodecInfo info = Derived(1, [](wxCodecInfo& i) {
        i.streaming = true;
        i.frameRate = 29.97f;
        i.hasAudio = true;
    });
    VideoLaunchFacts facts = ExporterFacts();
    facts.isPremiereFamily = false;
    facts.isAfterEffects = true;
    facts.flip = false;
    facts.inputPixelKind = facts.outputPixelKind = K::AfterEffectsArgb;
    facts.processCount = 2;
    facts.muxNeeded = true;
    facts.audioLayoutOption = " -guess_layout_max 2 ";
    facts.quotedAudioInputPath = "\"/out/clip.mov.audio.aac\"";
    // Without a metadata timecode no -timecode option appears on either line.
    facts.metadataTimecode = false;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);

    EXPECT_EQ(lines.inputPixelKind, K::AfterEffectsArgb);
    EXPECT_EQ(lines.outputPixelKind, K::AfterEffectsArgb);
    EXPECT_EQ(lines.videoOutputPath, "/out/clip.mov.video.mov");
    EXPECT_EQ(lines.quotedVideoOutputPath, "\"/out/clip.mov.video.mov\"");
    EXPECT_EQ(lines.quotedFinalOutputPath, "\"/out/clip.mov\"");
    // 29.97 becomes 30000/1001 on the encode and as -r on the mux; without a flip there is no
    // vflip, and streaming adds ", Streaming" to the encoder tag.
    EXPECT_EQ(lines.videoCommandLine,
              "<P0>  -f rawvideo -framerate 30000/1001 -video_size 1920x1080 -pixel_format bgr32 "
              "  -i -   -c:v libx264  -preset faster -pix_fmt yuv420p   -metadata:s "
              "encoder=\"H264 Q=70 S=5, Streaming, TVX 1.12.2 4.1.103\" -crf 15.3   -g 192  -bf 2 "
              " -color_primaries bt709 -color_trc bt709 -colorspace bt709   -movflags +write_colr "
              "  -x264-params b_pyramid=0 -vf setfield=prog,scale=out_color_matrix=bt709   "
              "\"/out/clip.mov.video.mov\"");
    // "faststart" goes once, on the line that writes the final file.
    EXPECT_EQ(lines.muxCommandLine,
              "<P2>  -r 30000/1001 -i \"/out/clip.mov.video.mov\"   -guess_layout_max 2  -i "
              "\"/out/clip.mov.audio.aac\" -map 0:v:0 -map 1:a:0 -c:v copy  -metadata:s "
              "encoder=\"H264 Q=70 S=5, Streaming, TVX 1.12.2 4.1.103\" -movflags "
              "+write_colr+faststart -c:a copy    \"/out/clip.mov\"");
    // Should no sound come, the muxer copies the video alone, still with its movie box in front.
    EXPECT_EQ(lines.videoOnlyMuxCommandLine,
              "<P2>  -r 30000/1001 -i \"/out/clip.mov.video.mov\" -map 0:v:0 -c:v copy  "
              "-metadata:s encoder=\"H264 Q=70 S=5, Streaming, TVX 1.12.2 4.1.103\" -movflags "
              "+write_colr+faststart   \"/out/clip.mov\"");

    // Changing only the streaming flag on the same info isolates its effect on the video-only
    // fallback line.
    info.streaming = false;
    EXPECT_TRUE(BuildVideoCommandLines(info, facts).videoOnlyMuxCommandLine.empty())
        << "without streaming the video file is renamed";
}

// With encoderInput16Bit an After Effects render switches both pixel kinds from ARGB to 16-bit
// RGBA, which the raw format table names rgba64le.
TEST(VideoLine, AfterEffectsDeepFramesGoAs16BitRgba) {
    wxCodecInfo info = Derived(8, [](wxCodecInfo& i) { i.encoderInput16Bit = true; });
    VideoLaunchFacts facts = ExporterFacts();
    facts.isPremiereFamily = false;
    facts.isAfterEffects = true;
    facts.inputPixelKind = facts.outputPixelKind = K::AfterEffectsArgb;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    EXPECT_EQ(lines.inputPixelKind, K::Rgba64EncoderInput);
    EXPECT_EQ(lines.outputPixelKind, K::Rgba64EncoderInput);
    EXPECT_NE(lines.videoCommandLine.Find(" -pixel_format rgba64le "), wxNOT_FOUND);
}

// muxNeeded false makes the audio a second input of the encode, so the encode writes the final
// path itself and carries faststart.
TEST(VideoLine, ExporterWithAudioTakesTheAudioFileAsSecondInput) {
    wxCodecInfo info = Derived(3, [](wxCodecInfo& i) {
        i.streaming = true;
        i.hasAudio = true;
        i.audioExported = true;
    });
    VideoLaunchFacts facts = ExporterFacts();
    facts.flip = false;
    facts.inputPixelKind = facts.outputPixelKind = K::Yuyv8;
    facts.processCount = 2;
    facts.muxNeeded = false;
    // The audio input part is inserted as given, right after "-i -".
    facts.audioInputPart = " <AUDIO-INPUT> ";
    facts.metadataTimecode = false;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    EXPECT_EQ(lines.videoOutputPath, "/out/clip.mov");
    EXPECT_EQ(lines.quotedFinalOutputPath, "\"/out/clip.mov\"");
    // A progressive H.265 from YUV frames: two blanks (the empty x264 list) before "-vf".
    EXPECT_EQ(lines.videoCommandLine,
              "<P0>  -f rawvideo -framerate 25 -video_size 1920x1080 -pixel_format yuyv422   -i - "
              " <AUDIO-INPUT>   -c:v libx265  -tag:v hvc1 -bsf:v hevc_mp4toannexb  -preset faster "
              "-pix_fmt yuv420p   -metadata:s encoder=\"H265 Q=70 S=5, Streaming, TVX 1.12.2 "
              "4.1.103\" -crf 15.3   -g 192  -color_primaries bt709 -color_trc bt709 -colorspace "
              "bt709   -movflags +write_colr+faststart   -vf setfield=prog   \"/out/clip.mov\"");
    // The mux line is still built and keeps write_colr but not faststart, which the encode line
    // already carries.
    EXPECT_NE(lines.muxCommandLine.Find(" -movflags +write_colr -c:a copy "), wxNOT_FOUND);
}

// A GIF keeps its .gif path even with two processes, audio and a mux, the case that gives other
// kinds a .video.mov name.
TEST(VideoLine, AnimatedGifNeverGetsATemporaryName) {
    wxCodecInfo info = Derived(15, [](wxCodecInfo& i) {
        i.hasAudio = true;
        // Field order 1 and a 4:3 pixel aspect would otherwise produce setfield=tff and setsar.
        i.fieldOrder = 1;
        i.pixelAspectNum = 4;
        i.pixelAspectDen = 3;
    });
    VideoLaunchFacts facts = ExporterFacts();
    facts.isPremiereFamily = false;
    facts.isAfterEffects = true;
    facts.flip = false;
    facts.processCount = 2;
    facts.muxNeeded = true;
    facts.videoOutputPath = facts.muxOutputPath = "/out/clip.gif";
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    EXPECT_EQ(lines.videoOutputPath, "/out/clip.gif");
    // The field, flip and aspect filters give way to the GIF graph, and no VR text.
    EXPECT_TRUE(lines.videoCommandLine.EndsWith("-map [out]      \"/out/clip.gif\""))
        << lines.videoCommandLine;
    EXPECT_EQ(lines.videoCommandLine.Find("-vf"), wxNOT_FOUND);
    EXPECT_EQ(lines.videoCommandLine.Find("setsar"), wxNOT_FOUND);
}

struct FilterCase {
    const char* name;
    int kind;
    int fieldOrder;
    bool flip;
    uint64_t aspectNum;
    uint64_t aspectDen;
    FramePixelKind pixelKind;
    const char* filterText; // between the movie flags and the VR text
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class Filters : public testing::TestWithParam<FilterCase> {};

TEST_P(Filters, FilterText) {
    const auto& c = GetParam();
    wxCodecInfo info = Derived(c.kind, [&](wxCodecInfo& i) {
        i.fieldOrder = c.fieldOrder;
        i.pixelAspectNum = c.aspectNum;
        i.pixelAspectDen = c.aspectDen;
    });
    VideoLaunchFacts facts = ExporterFacts();
    facts.flip = c.flip;
    facts.inputPixelKind = facts.outputPixelKind = c.pixelKind;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    // Each tail must match up to three blanks and the quoted output path, so the filter text is
    // checked exactly.
    const wxString tail = wxString(" ") + c.filterText + "   \"/out/clip.mov\"";
    EXPECT_TRUE(lines.videoCommandLine.EndsWith(tail)) << lines.videoCommandLine;
}

// H.264 field order 1 or 2 becomes tff or bff in setfield and in x264-params, joined to
// b_pyramid=0 by a colon; H.265 gets the field flag alone; order 7 writes no setfield and, for
// kind 2, no -vf at all; setsar needs a non-zero denominator, and ProRes keeps its range scale
// last.
INSTANTIATE_TEST_SUITE_P(
    Lists, Filters,
    testing::Values(
        FilterCase{"H264UpperFieldFirst", 1, 1, false, 1, 1, K::Yuyv8,
                   "  -x264-params tff=1:b_pyramid=0 -vf setfield=tff"},
        FilterCase{"H264LowerFieldFirstFlippedRgb", 1, 2, true, 1, 1, K::Bgra8,
                   "  -x264-params bff=1:b_pyramid=0 -vf "
                   "setfield=bff,vflip,scale=out_color_matrix=bt709"},
        FilterCase{"H265FieldsGoToX264ParamsToo", 3, 1, false, 1, 1, K::Yuv420Planar8,
                   "  -x264-params tff=1 -vf setfield=tff"},
        FilterCase{"UnknownFieldOrderAddsNothing", 2, 7, false, 1, 1, K::Bgra8, "  "},
        FilterCase{"PixelAspect", 1, 0, false, 4, 3, K::Yuyv8,
                   "  -x264-params b_pyramid=0 -vf setfield=prog,setsar=sar=4/3"},
        FilterCase{"PixelAspectWithoutDenominator", 1, 0, false, 4, 0, K::Yuyv8,
                   "  -x264-params b_pyramid=0 -vf setfield=prog"},
        FilterCase{"ProResScalesLast", 7, 2, true, 10, 11, K::Rgba64EncoderInput,
                   "-vf "
                   "setfield=bff,vflip,setsar=sar=10/11,scale=in_range=full:out_range=mpeg:out_"
                   "color_matrix=bt709"},
        FilterCase{"HapKeepsFieldAndAspect", 9, 1, false, 2, 1, K::Bgra8,
                   "-vf setfield=tff,setsar=sar=2/1"}),
    [](const auto& info) { return std::string(info.param.name); });

// faststart joins write_colr on the encode line when that line writes the single stream.
TEST(VideoLine, FaststartPlacement) {
    VideoLaunchFacts facts = ExporterFacts();
    wxCodecInfo h264 = Derived(1, [](wxCodecInfo& i) { i.streaming = true; });
    EXPECT_NE(BuildVideoCommandLines(h264, facts)
                  .videoCommandLine.Find(" -movflags +write_colr+faststart "),
              wxNOT_FOUND);
    // H.264 at 576 lines carries no colour description: faststart alone.
    wxCodecInfo sd = Derived(1, [](wxCodecInfo& i) {
        i.streaming = true;
        i.width = 720;
        i.height = 576;
    });
    const VideoCommandLines sdLines = BuildVideoCommandLines(sd, facts);
    EXPECT_NE(sdLines.videoCommandLine.Find(" -movflags +faststart "), wxNOT_FOUND);
    EXPECT_EQ(sdLines.videoCommandLine.Find("write_colr"), wxNOT_FOUND);
    EXPECT_EQ(sdLines.muxCommandLine.Find("-movflags"), wxNOT_FOUND);
    // Hap never streams.
    wxCodecInfo hap = Derived(9, [](wxCodecInfo& i) { i.streaming = true; });
    const VideoCommandLines hapLines = BuildVideoCommandLines(hap, facts);
    EXPECT_EQ(hapLines.videoCommandLine.Find("-movflags"), wxNOT_FOUND);
    EXPECT_EQ(hapLines.muxCommandLine.Find("-movflags"), wxNOT_FOUND);
}

// A 360 top-bottom H.265 with four-channel audio, layout 1 and two processes: the same VR text
// closes the encode to the temporary file and the mux to the final path.
TEST(VideoLine, VrTextEndsBothLines) {
    wxCodecInfo info = Derived(3, [](wxCodecInfo& i) {
        i.vrMode = 5;
        i.audioChannels = 4;
        i.hasAudio = true;
        i.ambisonicLayout = 1;
    });
    // ExporterFacts is Premiere family, which the ambisonic part needs besides four channels and a
    // layout.
    VideoLaunchFacts facts = ExporterFacts();
    facts.processCount = 2;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    const wxString vr = " -vr_video projection=equirectangular:stereo_layout=top-bottom:v2=0:v1=1 "
                        "-vr_audio type=periphonic:channel_map=0,1,3,2";
    EXPECT_TRUE(lines.videoCommandLine.EndsWith(vr + " \"/out/clip.mov.video.mov\""))
        << lines.videoCommandLine;
    EXPECT_TRUE(lines.muxCommandLine.EndsWith(" -c:a copy  " + vr + " \"/out/clip.mov\""))
        << lines.muxCommandLine;
}

// Without video the codec library name is left out, so -c:v is followed only by blanks and then
// the preset.
TEST(VideoLine, NotStartedWithoutVideoHasNoEncoderLibrary) {
    wxCodecInfo info = Derived(1, [](wxCodecInfo& i) { i.hasVideo = false; });
    const VideoCommandLines lines = BuildVideoCommandLines(info, ExporterFacts());
    EXPECT_NE(lines.videoCommandLine.Find("   -c:v   -preset faster"), wxNOT_FOUND)
        << lines.videoCommandLine;
}

// A launch-check row: reports lists the expected report texts in order, and errorBefore marks an
// error already raised before these checks.
struct CheckCase {
    const char* name;
    int kind;
    int container;
    int width;
    int height;
    int fieldOrder;
    bool errorBefore;
    std::vector<std::string> reports;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, Reports) {
    const auto& c = GetParam();
    wxCodecInfo info = Derived(c.kind, [&](wxCodecInfo& i) {
        i.container = c.container;
        i.width = c.width;
        i.height = c.height;
        i.fieldOrder = c.fieldOrder;
    });
    VideoLaunchFacts facts = ExporterFacts();
    facts.errorFlagged = c.errorBefore;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    std::vector<std::string> reports;
    for (const auto& message : lines.messages) {
        // Every check message is a report; the ProRes alpha note in
        // CheckMessageComesBeforeTheAlphaNote is the non-report kind.
        EXPECT_TRUE(message.report);
        reports.push_back(message.text.utf8_string());
    }
    EXPECT_EQ(reports, c.reports);
    // failed is set exactly when at least one report was produced.
    EXPECT_EQ(lines.failed, !c.reports.empty());
    // Both lines are built all the same, for the encode log.
    EXPECT_TRUE(lines.videoCommandLine.EndsWith("\"/out/clip.mov\""));
    EXPECT_FALSE(lines.muxCommandLine.empty());
}

const std::string kMp4 = "** Only x26* codecs can be of .mp4 extension ! ** ";
const std::string kInterlace =
    "Interlacing mode not supported ! Please contact support and provide a project sample";

// Checks run container, then interlace, then odd size; the container check runs even after an
// earlier error, the other two are then skipped, and after the first failure no later check runs,
// so an mp4 at 1921x1081 with field order 3 reports the container alone.
INSTANTIATE_TEST_SUITE_P(
    Launch, Checks,
    testing::Values(
        CheckCase{"Clean", 1, 3, 1920, 1080, 0, false, {}},
        CheckCase{"ProResInMp4", 7, 3, 1920, 1080, 0, false, {kMp4}},
        CheckCase{"Mp4ReportedEvenAfterAnEarlierError", 9, 3, 1920, 1080, 3, true, {kMp4}},
        // The first failure is the one reported: later checks are skipped.
        CheckCase{"Mp4HidesTheLaterChecks", 4, 3, 1921, 1081, 3, false, {kMp4}},
        CheckCase{"Interlace", 1, 2, 1920, 1080, 3, false, {kInterlace}},
        CheckCase{"InterlaceSkippedAfterAnEarlierError", 1, 2, 1921, 1080, 3, true, {}},
        CheckCase{"OddHeight",
                  1,
                  2,
                  1920,
                  1081,
                  0,
                  false,
                  {"Height cannot be odd ! (Pixel Format : YUV420)\n1081 is odd ! But you can use "
                   "1080 or 1082"}},
        CheckCase{"OddBoth",
                  3,
                  2,
                  1921,
                  1081,
                  0,
                  false,
                  {"Height and Width cannot be odd ! (Pixel Format : YUV420)\n1921 is odd ! But "
                   "you can use 1920 or 1922"}},
        CheckCase{"OddSizeSkippedAfterAnEarlierError", 1, 2, 1921, 1081, 0, true, {}},
        CheckCase{"ProResTakesOddSizes", 7, 2, 1921, 1081, 0, false, {}},
        CheckCase{"GifTakesOddSizes", 15, 2, 1921, 1081, 0, false, {}},
        // Hap frames are RGB.
        CheckCase{"HapTakesOddSizes", 9, 2, 1921, 1081, 0, false, {}},
        // H.264 RGB in quality mode is derived as 4:2:0 and checked as such.
        CheckCase{"RgbH264InQualityModeIs420",
                  2,
                  2,
                  1921,
                  1081,
                  0,
                  false,
                  {"Height and Width cannot be odd ! (Pixel Format : YUV420)\n1921 is odd ! But "
                   "you can use 1920 or 1922"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Check reports come first and the codec builder's log lines follow as non-report messages, here
// the alpha note ProRes HQ writes when alpha is requested.
TEST(VideoLine, CheckMessageComesBeforeTheAlphaNote) {
    wxCodecInfo info = Derived(7, [](wxCodecInfo& i) {
        i.exportAlpha = true;
        i.container = 3;
    });
    const VideoCommandLines lines = BuildVideoCommandLines(info, ExporterFacts());
    ASSERT_EQ(lines.messages.size(), 2u);
    EXPECT_EQ(lines.messages[0].text, kMp4);
    EXPECT_TRUE(lines.messages[0].report);
    EXPECT_EQ(lines.messages[1].text,
              "Discarding the alpha channel, please change to ProRes 4444 if you need it...");
    EXPECT_FALSE(lines.messages[1].report);
}

// Double quotes inside a path are escaped with a backslash within the surrounding quotes, a
// backslash not before a quote is kept as it is, and the temporary suffix is added before quoting.
TEST(VideoLine, PathsWithQuotesAndBackslashesStayOneArgument) {
    wxCodecInfo info = Derived(1, [](wxCodecInfo& i) { i.hasAudio = true; });
    VideoLaunchFacts facts = ExporterFacts();
    facts.processCount = 2;
    facts.videoOutputPath = facts.muxOutputPath = "/out/say \"hi\" \\/clip.mov";
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    EXPECT_EQ(lines.quotedVideoOutputPath, "\"/out/say \\\"hi\\\" \\/clip.mov.video.mov\"");
    EXPECT_EQ(lines.quotedFinalOutputPath, "\"/out/say \\\"hi\\\" \\/clip.mov\"");
}

} // namespace
} // namespace tvx
