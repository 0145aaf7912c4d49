// One command line per codec family run through the real encoder on a few raw frames of the
// test's own; ffprobe then shows the codec, profile and pixel format the line asked for.

#include "CodecFixture.h"
#include "core/session/AudioCommandLine.h"
#include "core/session/VideoCommandLine.h"
#include "core/util/Quote.h"
#include "platform/ChildProcess.h"
#include "platform/SplitCommandLine.h"
#include "tests/shared/FfprobeReadings.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::command_lines::Derived;
using K = FramePixelKind;

// Above 576 lines, where H.264 carries the BT.709 description.
constexpr int kWidth = 80;
// 80 x 600 keeps the frame small but above the 576-line boundary; each raw BGRA frame is 80 x 600
// x 4 = 192000 bytes.
constexpr int kHeight = 600;
// At 576 lines or fewer H.264 keeps the encoder's default matrix.
constexpr int kSdWidth = 64;
// Used only by cases whose sd flag is set.
constexpr int kSdHeight = 48;
// Each run writes this many copies of the same frame before closing the encoder's input.
constexpr int kFrames = 6;

// The common prefix as the session builds it (no report file).
wxString CommandPrefix() {
    // Quoting the binary path keeps it a single argument when the line is split. The options after
    // it are padded with spaces, and the Find checks below rely on that padding.
    return Quote(wxString::FromUTF8(TVX_BIN_DIR "/ffvantor")) +
           "  -loglevel error  -benchmark -y -nostdin  ";
}

// One raw frame in the layout of the raw pixel format: the top half of the picture white, the
// bottom half black. Bottom-up frames (the encoder flips them) are stored last row first.
std::vector<uint8_t> RawFrame(const std::string& format, bool bottomUp, int width, int height) {
    // 8 bytes for rgba64le (four 16-bit channels) and 2 for yuyv422 (luma plus one chroma byte per
    // pixel). Every other name gets 4, which covers both bgra and bgr32.
    const size_t bytesPerPixel = format == "rgba64le" ? 8 : (format == "yuyv422" ? 2 : 4);
    std::vector<uint8_t> frame(width * height * bytesPerPixel);
    for (int row = 0; row < height; ++row) {
        // With bottomUp, stored row 0 is picture row height - 1. At height 600 the stored rows 0
        // to 299 are black, and the white half comes last.
        const int pictureRow = bottomUp ? height - 1 - row : row;
        // Integer halving: with 48 rows, picture rows 0 to 23 are white.
        const bool white = pictureRow < height / 2;
        uint8_t* p = &frame[size_t(row) * width * bytesPerPixel];
        for (int x = 0; x < width; ++x, p += bytesPerPixel) {
            if (format == "yuyv422") {
                // 235 and 16 are the 8-bit TV-range white and black that the H265FromYuyv case
                // expects back.
                p[0] = white ? 235 : 16; // Y
                // Every chroma byte is 128, so the alternating U and V samples both stay neutral.
                p[1] = 128;              // U or V
            } else if (format == "rgba64le") {
                // Both bytes of each little-endian 16-bit colour channel are set, giving 65535 or
                // 0.
                for (int c = 0; c < 3; ++c)
                    p[2 * c] = p[2 * c + 1] = white ? 255 : 0;
                // The fourth 16-bit channel is fully opaque.
                p[6] = p[7] = 255;
            } else {
                // The three colour bytes are equal, so their channel order in bgra or bgr32 does
                // not matter; byte 3 is an opaque alpha.
                p[0] = p[1] = p[2] = white ? 255 : 0;
                p[3] = 255;
            }
        }
    }
    return frame;
}

// Outcome of one encoder run. ok is true only for exit code 0, and exitCode stays -1 when no code
// was obtained. errors holds the encoder's standard error or the start failure.
struct Encoded {
    bool ok = false;
    int exitCode = -1;
    std::string errors;
};

// Starts the video line the way the runner does (split by the C-runtime rules, no shell) and
// feeds it the frames.
Encoded RunVideoLine(const wxString& commandLine, const std::vector<uint8_t>& frame) {
    Encoded result;
    ChildProcess child;
    ChildProcess::StartStep step{};
    // SplitCommandLine yields the same argument vector the runner uses, so quoting mistakes in the
    // built line surface here.
    if (!child.Start(SplitCommandLine(commandLine.utf8_string()), step)) {
        result.errors = "cannot start the encoder";
        return result;
    }
    for (int i = 0; i < kFrames; ++i) {
        size_t written = 0;
        // A failed write, for example because the encoder exited early, stops the feeding; the
        // exit code and error text then show why.
        if (!child.WriteAll(frame.data(), frame.size(), written, std::chrono::seconds(60)))
            break;
    }
    // Closing the input marks the end of the stream, so the encoder can finish the file and exit.
    child.CloseInput();
    char chunk[1024];
    // Reads standard error until ReadError returns 0 or less, collecting the text for the
    // assertion messages.
    for (ptrdiff_t n; (n = child.ReadError(chunk, sizeof chunk)) > 0;)
        result.errors.append(chunk, size_t(n));
    // A run that has not exited within 120 s is killed and reaped, so the test cannot hang here.
    if (!child.Wait(std::chrono::seconds(120)))
        child.KillAndReap();
    // A missing exit code becomes -1, which leaves ok false.
    result.exitCode = child.ExitCode().value_or(-1);
    result.ok = result.exitCode == 0;
    return result;
}

// ffprobe's values for entries of the first video stream (or "format_tags=..."), one per line.
std::string Probe(const fs::path& file, const std::string& entries,
                  const std::string& stream = "v:0") {
    // default=nw=1 prints bare key=value lines without section headers. ffprobe writes them in its
    // own field order, which is why the expected strings put pix_fmt last although it is requested
    // third.
    return test::ProbeWith(
               file, {"-select_streams", stream, "-show_entries", entries, "-of", "default=nw=1"})
        .report;
}

// The first decoded sample of the first and of the last row, in the stream's own pixel format
// (no range or format conversion): 8 or 16 bits.
std::pair<int, int> LumaTopAndBottom(const fs::path& file, bool sixteenBit, int width, int height) {
    // The raw dump sits beside the clip in the scratch folder and is removed as soon as it has
    // been read.
    const fs::path raw = file.string() + ".yuv";
    RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", file.string(), "-frames:v", "1", "-c:v",
                "rawvideo", "-f", "rawvideo", raw.string()});
    const std::string text = test::ReadFile(raw);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    fs::remove(raw);
    const size_t sample = sixteenBit ? 2 : 1;
    // This is the offset of the first sample of the last row in the first plane, which is luma for
    // planar YUV. For 80 x 600 it is 599 x 80 = 47920 at 8 bits and 95840 at 16 bits.
    const size_t last = size_t(height - 1) * width * sample;
    // A short or missing dump yields -1 for both values, so the EXPECT_NEAR checks fail instead of
    // reading past the end.
    if (bytes.size() < last + sample)
        return {-1, -1};
    auto at = [&](size_t offset) {
        // Sixteen-bit samples are read little-endian, low byte first.
        return sixteenBit ? bytes[offset] | (bytes[offset + 1] << 8) : int(bytes[offset]);
    };
    return {at(0), at(last)};
}

// One parameterised case: a codec kind, a tweak to the derived info, the host and raw layout, and
// what ffprobe and the luma probe should show.
struct EncodeCase {
    const char* name;
    int kind;
    void (*tweak)(wxCodecInfo&);
    // Turns on isAfterEffects and the bgr32 or rgba64le raw layout; when false, the
    // Premiere-family path is taken.
    bool afterEffects;
    FramePixelKind pixelKind; // the adapter's kind; After Effects always gives its ARGB
    bool flip;
    const char* extension;
    const char* probe; // expected ffprobe lines
    // whiteLuma and blackLuma are checked with a tolerance of 2 for 8-bit samples and 8 for 16-bit
    // ones.
    int whiteLuma;     // -1: not checked
    int blackLuma;
    // Set when the decoded samples take two bytes, as in the 10-bit cases.
    bool sixteenBit;
    // Chooses 64 x 48 instead of 80 x 600.
    bool sd = false;
};

// Lets gtest print a case by its name.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeThroughFfvantor : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeThroughFfvantor, ProducesWhatTheLineAsks) {
    const auto& c = GetParam();
    test::ScratchFolder folder{"tvx-cmdline"};
    const fs::path output = folder / (std::string("clip.") + c.extension);

    const int width = c.sd ? kSdWidth : kWidth;
    const int height = c.sd ? kSdHeight : kHeight;
    // Size and frame count are set before the case's tweak runs, so a tweak could still override
    // them. DescribeCodecInfo runs after both.
    wxCodecInfo info = Derived(c.kind, [&](wxCodecInfo& i) {
        i.width = width;
        i.height = height;
        i.frameCount = kFrames;
        c.tweak(i);
    });
    VideoLaunchFacts facts;
    facts.isAfterEffects = c.afterEffects;
    facts.isPremiereFamily = !c.afterEffects;
    facts.flip = c.flip;
    // The case's kind is used as both the input and the output kind. BuildVideoCommandLines can
    // still report a different outputPixelKind, and the raw format below is chosen from the
    // reported one.
    facts.inputPixelKind = facts.outputPixelKind = c.pixelKind;
    // Both lines get the same prefix and output path. The builder decides whether the video line
    // writes the output itself or a temporary file (see the mux test).
    facts.videoCommandPrefix = facts.muxCommandPrefix = CommandPrefix();
    facts.videoOutputPath = facts.muxOutputPath = wxString::FromUTF8(output.string());
    facts.encoderVersionText = "4.1.103";
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    ASSERT_FALSE(lines.failed);

    // Index 1 is chosen only when the lines report Rgba64EncoderInput on the After Effects path.
    const char* formats[] = {"bgr32", "rgba64le"};
    std::string rawFormat = "bgra";
    if (lines.outputPixelKind == K::Yuyv8)
        rawFormat = "yuyv422";
    else if (c.afterEffects)
        rawFormat = formats[lines.outputPixelKind == K::Rgba64EncoderInput ? 1 : 0];
    // The frames must use exactly the layout named by -pixel_format; a mismatch would give the
    // encoder frames of the wrong size.
    ASSERT_NE(lines.videoCommandLine.Find(" -pixel_format " + rawFormat + " "), wxNOT_FOUND)
        << lines.videoCommandLine;

    const Encoded run =
        RunVideoLine(lines.videoCommandLine, RawFrame(rawFormat, c.flip, width, height));
    // On failure the message shows the exit code, the encoder's errors and the full line.
    ASSERT_TRUE(run.ok) << run.exitCode << " " << run.errors << "\n"
                        << lines.videoCommandLine.utf8_string();
    ASSERT_TRUE(fs::exists(output));

    EXPECT_EQ(Probe(output, "stream=codec_name,profile,pix_fmt,codec_tag_string,width,height"),
              c.probe);
    // Cases marked -1 skip the luma probe; in gbrp, Hap and GIF output the first plane is not
    // luma.
    if (c.whiteLuma >= 0) {
        // top reads the white half and bottom the black half, so a lost or doubled flip would swap
        // them.
        const auto [top, bottom] = LumaTopAndBottom(output, c.sixteenBit, width, height);
        EXPECT_NEAR(top, c.whiteLuma, c.sixteenBit ? 8 : 2);
        EXPECT_NEAR(bottom, c.blackLuma, c.sixteenBit ? 8 : 2);
    }
}

// Each test instance is named after the case's name field by the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Families, EncodeThroughFfvantor,
    testing::Values(
        // A flipped exporter BGRA frame in TV range: white 235, black 16, top stays on top.
        EncodeCase{"H264", 1, [](wxCodecInfo&) {}, false, K::Bgra8, true, "mov",
                   "codec_name=h264\nprofile=High\ncodec_tag_string=avc1\nwidth=80\nheight=600\n"
                   "pix_fmt=yuv420p\n",
                   235, 16, false},
        // Full range is encoded full range, not only tagged: white 255, black 0.
        EncodeCase{"H264FullRange", 1, [](wxCodecInfo& i) { i.colorRange = 2; }, false, K::Bgra8,
                   true, "mov",
                   "codec_name=h264\nprofile=High\ncodec_tag_string=avc1\nwidth=80\nheight=600\n"
                   "pix_fmt=yuvj420p\n",
                   255, 0, false},
        EncodeCase{"H264SdFullRange", 1, [](wxCodecInfo& i) { i.colorRange = 2; }, false, K::Bgra8,
                   true, "mov",
                   "codec_name=h264\nprofile=High\ncodec_tag_string=avc1\nwidth=64\nheight=48\n"
                   "pix_fmt=yuvj420p\n",
                   255, 0, false, true},
        EncodeCase{"H264TenBit422FullRangeFromAfterEffects", 1,
                   [](wxCodecInfo& i) {
                       // With these settings the expected stream is High 4:2:2 in yuv422p10le.
                       // Full-range white and black read back as 1023 and 0 from 16-bit samples.
                       i.colorRange = 2;
                       i.bitDepth = 2;
                       i.chroma = 3;
                   },
                   true, K::AfterEffectsArgb, false, "mp4",
                   "codec_name=h264\nprofile=High 4:2:2\ncodec_tag_string=avc1\nwidth=80\n"
                   "height=600\npix_fmt=yuv422p10le\n",
                   1023, 0, true},
        EncodeCase{"H264Rgb", 2, [](wxCodecInfo& i) { i.rateMode = 2; }, false, K::Bgra8, false,
                   "mov",
                   "codec_name=h264\nprofile=High 4:4:4 Predictive\ncodec_tag_string=avc1\n"
                   "width=80\nheight=600\npix_fmt=gbrp\n",
                   -1, -1, false},
        EncodeCase{"H265FromYuyv", 3, [](wxCodecInfo&) {}, false, K::Yuyv8, false, "mov",
                   "codec_name=hevc\nprofile=Main\ncodec_tag_string=hvc1\nwidth=80\nheight=600\n"
                   "pix_fmt=yuv420p\n",
                   235, 16, false},
        EncodeCase{"H264YouTubeMp4", 14, [](wxCodecInfo& i) { i.container = 3; }, false, K::Bgra8,
                   true, "mp4",
                   "codec_name=h264\nprofile=High\ncodec_tag_string=avc1\nwidth=80\nheight=600\n"
                   "pix_fmt=yuv420p\n",
                   235, 16, false},
        EncodeCase{"ProResHqFromAfterEffects16Bit", 7,
                   [](wxCodecInfo& i) { i.encoderInput16Bit = true; }, true, K::AfterEffectsArgb,
                   false, "mov",
                   "codec_name=prores\nprofile=HQ\ncodec_tag_string=apch\nwidth=80\nheight=600\n"
                   "pix_fmt=yuv422p10le\n",
                   940, 64, true},
        EncodeCase{"ProRes4444AlphaFromAfterEffects", 8,
                   [](wxCodecInfo& i) {
                       // These settings must produce a ProRes 4444 stream with alpha; the luma
                       // probe is not used for this case.
                       i.encoderInput16Bit = true;
                       i.exportAlpha = true;
                       i.alphaDepth8 = true;
                   },
                   true, K::AfterEffectsArgb, false, "mov",
                   "codec_name=prores\nprofile=4444\ncodec_tag_string=ap4h\nwidth=80\nheight=600\n"
                   "pix_fmt=yuva444p12le\n", // the decoder gives 4444 as 12 bits
                   -1, -1, false},
        EncodeCase{"HapSnappyChunks", 9,
                   [](wxCodecInfo& i) {
                       i.hapChunks = 4;
                       i.hapDxtEncoder = 3;
                   },
                   true, K::AfterEffectsArgb, false, "mov",
                   "codec_name=hap\nprofile=unknown\ncodec_tag_string=Hap1\nwidth=80\nheight="
                   "600\npix_fmt=rgb0\n",
                   -1, -1, false},
        EncodeCase{"HapQ", 10, [](wxCodecInfo& i) { i.hapSnappy = false; }, false, K::Bgra8, true,
                   "mov",
                   "codec_name=hap\nprofile=unknown\ncodec_tag_string=HapY\nwidth=80\nheight="
                   "600\npix_fmt=rgb0\n",
                   -1, -1, false},
        EncodeCase{"HapAlpha", 9, [](wxCodecInfo& i) { i.exportAlpha = true; }, false, K::Bgra8,
                   true, "mov",
                   "codec_name=hap\nprofile=unknown\ncodec_tag_string=Hap5\nwidth=80\nheight="
                   "600\npix_fmt=rgba\n",
                   -1, -1, false},
        EncodeCase{
            "GifHalfSize", 15, [](wxCodecInfo& i) { i.gifDownscaleStep = 8; }, false, K::Bgra8,
            true, "gif",
            "codec_name=gif\nprofile=unknown\ncodec_tag_string=[0][0][0][0]\nwidth=40\nheight=300\n"
            "pix_fmt=bgra\n",
            -1, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// At 29.97 fps an After Effects composition whose display start is 01:00:00:00 (3603.6 s of real
// time) gets exactly that time code in the file. The multi-line XMP argument and the alpha tag
// reach the encoder as single arguments.
TEST(EncodeThroughFfvantor, NtscStartTimeCodeFromAfterEffects) {
    test::ScratchFolder folder{"tvx-cmdline"};
    const fs::path output = folder / "clip.mov";
    // Codec kind 8 with encoderInput16Bit off, so the raw frames are fed as 8-bit bgr32 rather
    // than rgba64le.
    wxCodecInfo info = Derived(8, [](wxCodecInfo& i) {
        i.width = kWidth;
        i.height = kHeight;
        i.frameRate = 29.97f;
        i.encoderInput16Bit = false;
        i.exportAlpha = true;
        i.compStartTime = Rational{18018, 5, 18018, false};
    });
    VideoLaunchFacts facts;
    facts.isAfterEffects = true;
    facts.inputPixelKind = facts.outputPixelKind = K::AfterEffectsArgb;
    facts.videoCommandPrefix = facts.muxCommandPrefix = CommandPrefix();
    facts.videoOutputPath = facts.muxOutputPath = wxString::FromUTF8(output.string());
    facts.enableXmp = true;
    // The path contains an ampersand, angle brackets and double quotes. They must survive both the
    // XML escaping inside the packet and the command-line quoting.
    facts.projectPath = "/projects/Tom & Jerry <1> \"cut\".aep";
    facts.renderItemId = 12;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    // The encoder run below fails if the packet or the tag is split into extra arguments.
    ASSERT_NE(lines.videoCommandLine.Find(" -metadata xmp=\"<?xpacket"), wxNOT_FOUND);
    ASSERT_NE(lines.videoCommandLine.Find(" -metadata adobe_alpha=straight:0x000000 "),
              wxNOT_FOUND);
    const Encoded run =
        RunVideoLine(lines.videoCommandLine, RawFrame("bgr32", false, kWidth, kHeight));
    ASSERT_TRUE(run.ok) << run.errors << "\n" << lines.videoCommandLine.utf8_string();
    // 30000/1001 shows that the 29.97 rate reached the file as the exact fraction.
    EXPECT_EQ(Probe(output, "stream=r_frame_rate:stream_tags=timecode"),
              "r_frame_rate=30000/1001\nTAG:timecode=01:00:00:00\n");
}

// After Effects with sound: the video line writes the temporary file and the mux line joins it
// with the audio file into the output, copying both streams.
TEST(EncodeThroughFfvantor, MuxLineJoinsTheTemporaryFiles) {
    test::ScratchFolder folder{"tvx-cmdline"};
    // Quotes in the file name check that the quoting of inputs and output still holds after
    // splitting.
    const fs::path output = folder / "my \"clip\".mov";
    // Made beforehand from a 0.3 s sine source as stereo AAC, and passed to the lines through
    // quotedAudioInputPath.
    const fs::path audio = folder / "my \"clip\".mov.audio.aac";
    const auto made =
        RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=0.3", "-ac", "2", "-c:a", "aac", audio.string()});
    ASSERT_EQ(made.exitCode, 0) << made.errors;

    wxCodecInfo info = Derived(1, [](wxCodecInfo& i) {
        i.width = kWidth;
        i.height = kHeight;
        i.hasAudio = true;
        // With hasAudio, processCount 2 and muxNeeded, the video line writes a temporary file
        // instead of the output.
        i.streaming = true;
    });
    VideoLaunchFacts facts;
    facts.isAfterEffects = true;
    facts.inputPixelKind = facts.outputPixelKind = K::AfterEffectsArgb;
    facts.processCount = 2;
    facts.muxNeeded = true;
    facts.videoCommandPrefix = facts.muxCommandPrefix = CommandPrefix();
    facts.videoOutputPath = facts.muxOutputPath = wxString::FromUTF8(output.string());
    facts.audioLayoutOption = " -guess_layout_max 2 ";
    facts.quotedAudioInputPath = Quote(wxString::FromUTF8(audio.string()));
    facts.encoderVersionText = "4.1.103";
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);

    const Encoded video =
        RunVideoLine(lines.videoCommandLine, RawFrame("bgr32", false, kWidth, kHeight));
    ASSERT_TRUE(video.ok) << video.errors;
    // The temporary name is the output path plus .video.mov; the final file must not exist until
    // the mux step runs.
    const fs::path temporary = output.string() + ".video.mov";
    ASSERT_TRUE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(output));

    // The mux line runs as a second process after the video line has finished, split by the same
    // rules.
    const auto mux = RunProgram(SplitCommandLine(lines.muxCommandLine.utf8_string()));
    ASSERT_EQ(mux.exitCode, 0) << mux.errors << "\n" << lines.muxCommandLine.utf8_string();
    // Probing each stream separately shows that both inputs ended up in the one output file.
    EXPECT_EQ(Probe(output, "stream=codec_name,profile", "v:0"), "codec_name=h264\nprofile=High\n");
    EXPECT_EQ(Probe(output, "stream=codec_name,channels", "a:0"), "codec_name=aac\nchannels=2\n");
}

// Premiere Pro flow: the audio was encoded into a PCM file ahead of the frames; the video line
// takes it as second input and encodes it to AAC for an MP4, writing the output itself.
TEST(EncodeThroughFfvantor, ExporterVideoLineTakesTheAudioFile) {
    test::ScratchFolder folder{"tvx-cmdline"};
    const fs::path output = folder / "clip.mp4";
    // The audio is written first, as 16-bit PCM WAV, before any frames are encoded.
    const fs::path audio = folder / "clip.mp4.audio.wav";
    const auto made = RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-f", "lavfi", "-i",
                                  "sine=frequency=440:duration=0.3", "-ac", "2", "-c:a",
                                  "pcm_s16le", audio.string()});
    ASSERT_EQ(made.exitCode, 0) << made.errors;

    wxCodecInfo info = Derived(3, [](wxCodecInfo& i) {
        i.container = 3;
        i.width = kWidth;
        i.height = kHeight;
        i.hasAudio = true;
        i.audioExported = true;
        i.streaming = true;
    });
    AudioFormatFacts audioFacts;
    audioFacts.exported = true;
    // asPcm and the bitrate come from what DescribeCodecInfo derived for this codec and container.
    audioFacts.asPcm = info.audioAsPcm;
    audioFacts.bitrateKbps = info.audioBitrateKbps;
    const AudioCommandParts parts = BuildAudioCommandParts(audioFacts);
    const wxString quotedAudio = Quote(wxString::FromUTF8(audio.string()));

    VideoLaunchFacts facts;
    facts.isPremiereFamily = true;
    facts.flip = true;
    facts.inputPixelKind = facts.outputPixelKind = K::Bgra8;
    facts.processCount = 2;
    facts.videoCommandPrefix = facts.muxCommandPrefix = CommandPrefix();
    facts.videoOutputPath = facts.muxOutputPath = wxString::FromUTF8(output.string());
    facts.audioInputPart = BuildAudioInputPart(parts, quotedAudio, wxString());
    facts.audioLayoutOption = parts.layoutOption;
    facts.quotedAudioInputPath = quotedAudio;
    const VideoCommandLines lines = BuildVideoCommandLines(info, facts);
    // Here the video line writes the final output itself, so no temporary path replaces it.
    EXPECT_EQ(lines.videoOutputPath, wxString::FromUTF8(output.string()));

    const Encoded run =
        RunVideoLine(lines.videoCommandLine, RawFrame("bgra", true, kWidth, kHeight));
    ASSERT_TRUE(run.ok) << run.errors << "\n" << lines.videoCommandLine.utf8_string();
    EXPECT_EQ(Probe(output, "stream=codec_name,codec_tag_string", "v:0"),
              "codec_name=hevc\ncodec_tag_string=hvc1\n");
    // The PCM input arrives in the MP4 as two-channel AAC.
    EXPECT_EQ(Probe(output, "stream=codec_name,channels", "a:0"), "codec_name=aac\nchannels=2\n");
}

} // namespace
} // namespace tvx
