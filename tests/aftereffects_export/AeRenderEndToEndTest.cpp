// The main job end to end: tvx-ae-host renders a synthetic comp through the output module and the
// real encoder; ffprobe and ffmpeg read the file back.

#include "AeExport.h"
#include "testhosts/aftereffects/WorldSource.h"
#include "tests/shared/ExpectMovie.h"

#include <algorithm>
#include <cmath>

namespace tvx::test::output_module {
namespace {

// One row per render: the arguments that pick codec and sound, and what ffprobe and a decoded
// frame must show; an empty string or a zero switches the matching check off.
struct RenderCase {
    const char* name;
    std::vector<std::string> args; // besides --out, the size, the rate and the frame count
    const char* fileName;
    int width, height, frames;
    const char* fps; // "N" or "N/D"
    const char* videoCodec;
    const char* profile;    // "" when not checked
    const char* pixFmt;     // "" when not checked
    const char* audioCodec; // "" for none
    int channels;
    int colourTolerance;   // 0: colours not compared
    const char* yuvMatrix; // what the encoder made its YUV with, "" for RGB or the default
    bool alpha;
    bool premultiplied;
    const char* timecode; // "" when not checked
    bool writeLog;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

// Frames × the 16.16 rate's denominator × the sample rate ÷ its numerator: the length the
// session pads the sound to.
long long ExpectedSamples(int frames, const std::string& fps, long long rate) {
    // The rate is put into 16.16 fixed point and rounded, as the session keeps it. For "24" with
    // 12 frames at 48000 Hz, fixed = 1572864 and 12 × 65536 × 48000 ÷ 1572864 = 24000. For
    // "30000/1001", fixed rounds 1964115.88 up to 1964116, so 48 frames give 76876, the exact
    // rate's 76876.8 truncated.
    long long num = 0, den = 1;
    const auto slash = fps.find('/');
    // Without a slash substr takes the whole text and den stays 1.
    num = std::stoll(fps.substr(0, slash));
    if (slash != std::string::npos) {
        den = std::stoll(fps.substr(slash + 1));
    }
    const long long fixed = std::llround(double(num) * 65536.0 / double(den));
    // The 128-bit product keeps frames × 65536 × rate from overflowing before the division.
    return (long long)((__int128)frames * 65536 * rate / fixed);
}

// The synthetic comp's quadrant colours in red, green, blue, yellow order, matching "rgby", and
// the opacity each quadrant has when the render keeps alpha.
constexpr int kQuadrantRgb[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}};
constexpr int kQuadrantAlpha[4] = {255, 192, 128, 64};

class RenderTest : public ::testing::TestWithParam<RenderCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(RenderTest, WritesThePictureAndSoundAskedFor) {
    const RenderCase& c = GetParam();
    if (c.writeLog) {
        WriteConfig(scratch, "writeLog=1\n");
    }
    std::vector<std::string> args = {"render",
                                     "--out",
                                     scratch / c.fileName,
                                     "--width",
                                     std::to_string(c.width),
                                     "--height",
                                     std::to_string(c.height),
                                     "--fps",
                                     c.fps,
                                     "--frames",
                                     std::to_string(c.frames)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const HostRun run = RunAeHost(args, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The host prints "unbalanced" when its books do not balance, and a good render must not.
    EXPECT_EQ(run.errors.find("unbalanced"), std::string::npos) << run.errors;
    // Only the movie, plus its log when logs are on, may be left: temporaries, reports and a GIF's
    // audio file must all be gone.
    std::set<std::string> expectedFiles = {c.fileName};
    if (c.writeLog) {
        expectedFiles.insert(std::string(c.fileName) + ".log");
    }
    // No temporary file, no report file, no audio file of a GIF.
    EXPECT_EQ(scratch.Names(), expectedFiles);

    const std::string file = scratch / c.fileName;
    const bool sound = *c.audioCodec;
    const test::MovieExpectation expected{
        .videoStreams = 1u,
        .audioStreams = sound ? 1u : 0u,
        .videoCodec = c.videoCodec,
        .profile = test::IfGiven(c.profile),
        .pixFmt = test::IfGiven(c.pixFmt),
        .timecode = test::IfGiven(c.timecode),
        .encoderMark = test::IfGiven(std::string(c.videoCodec) != "gif" ? ", TVX " : ""),
        .width = c.width,
        .height = c.height,
        .frames = c.frames,
        .audioCodec = test::IfGiven(c.audioCodec),
        .channels = sound ? std::optional<int>(c.channels) : std::nullopt,
        .sampleRate = sound ? std::optional<int>(48000) : std::nullopt};
    const auto audio = StreamsOfType(test::ExpectMovie(file, expected, scratch), "audio");
    if (sound) {
        ASSERT_EQ(audio.size(), 1u);
        // Only PCM streams have their samples counted exactly. The session pads sound to the
        // frames' length but keeps all it was given, so the count is the larger of the two: in
        // SoundPaddedToTheFramesLength about half of 24000 samples arrive and 24000 are expected.
        if (std::string(c.audioCodec).rfind("pcm_", 0) == 0) {
            const long long delivered = SamplesDelivered(run);
            ASSERT_GE(delivered, 0) << run.out;
            const long long expected = std::max(delivered, ExpectedSamples(c.frames, c.fps, 48000));
            EXPECT_EQ(audio[0].at("nb_frames"), std::to_string(expected));
        }
    }

    // yuvMatrix tells the decoder which matrix turns the encoder's YUV back into RGB; the wrong
    // one would shift the colours past the tolerance.
    const test::DecodedFrame first = DecodeFrame(file, 0, c.width, c.height, scratch, c.yuvMatrix);
    ASSERT_TRUE(first.Ok());
    const test::PictureReading r = ReadPicture(first);
    // Premultiplied quadrants are darkened by their opacity, so their hue reading is not checked.
    if (!c.premultiplied) {
        EXPECT_EQ(std::string(r.quadrant, 4), "rgby")
            << "the picture is turned or its colours moved";
    }
    EXPECT_TRUE(r.cornerWhite);
    EXPECT_EQ(r.frameNumber, 0u);
    if (c.colourTolerance > 0) {
        for (int q = 0; q < 4; ++q) {
            for (int k = 0; k < 3; ++k) {
                // Premultiplied over the black matte: the colour times its opacity.
                const int expected = c.premultiplied
                                         ? (kQuadrantRgb[q][k] * kQuadrantAlpha[q] + 127) / 255
                                         : kQuadrantRgb[q][k];
                EXPECT_NEAR(r.rgb[q][k], expected, c.colourTolerance)
                    << "quadrant " << q << " component " << k;
            }
        }
    }
    if (c.alpha) {
        for (int q = 0; q < 4; ++q) {
            EXPECT_NEAR(r.alpha[q], kQuadrantAlpha[q], 3) << "quadrant " << q;
        }
        // A patch the comp leaves transparent must decode with alpha 0 at its centre.
        const testhost::Rect patch = aehost::TransparentPatch(c.width, c.height);
        EXPECT_EQ(first.At(patch.x + patch.width / 2, patch.y + patch.height / 2)[3], 0);
    }
    const test::PictureReading last =
        ReadPicture(DecodeFrame(file, c.frames - 1, c.width, c.height, scratch, c.yuvMatrix));
    // The last frame must carry number frames − 1; a lost or reordered frame would show a
    // different number.
    EXPECT_EQ(last.frameNumber, std::uint32_t(c.frames - 1)) << "frames are out of order";

    if (c.writeLog) {
        const std::string log = test::ReadFile(scratch / (std::string(c.fileName) + ".log"));
        EXPECT_NE(log.find("-- Video Encoding"), std::string::npos) << log;
        // With sound the log has separate video, audio and mux sections.
        if (*c.audioCodec) {
            EXPECT_NE(log.find("-- Audio encoding"), std::string::npos) << log;
            EXPECT_NE(log.find("-- AV Muxing"), std::string::npos) << log;
            EXPECT_NE(log.find("Rendering done. Muxing..."), std::string::npos) << log;
        } else {
            // The render ran its video process alone.
            EXPECT_EQ(log.find("-- Audio encoding"), std::string::npos) << log;
            EXPECT_EQ(log.find("-- AV Muxing"), std::string::npos) << log;
        }
    }
}

using Args = std::vector<std::string>;

// The cases span containers, codecs, bit depths and sound layouts. Hap's lossy texture compression
// gets the widest tolerance, 16. The GIF is given sound with --audio 2, yet it must come out with
// no audio stream and no audio file beside it.
INSTANTIATE_TEST_SUITE_P(
    Renders, RenderTest,
    ::testing::Values(
        RenderCase{"ProRes4444Deep16StraightAlphaTimecode",
                   Args{"--codec", "8", "--bpc", "16", "--alpha", "straight", "--audio", "2",
                        "--sample-size", "2", "--sound", "interleaved", "--comp-start",
                        "01:00:00:00"},
                   "master.mov", 1920, 1080, 48, "30000/1001", "prores", "4444", "yuva444p12le",
                   "pcm_s16le", 2, 6, "bt709", true, false, "01:00:00:00", true},
        RenderCase{"H264Mp4MonoFloatSoundAllBefore",
                   Args{"--container", "mp4", "--codec", "1", "--bpc", "8", "--audio", "1",
                        "--sample-size", "4", "--sample-encoding", "float", "--sound", "before"},
                   "web.mp4", 320, 180, 12, "24", "h264", "", "yuv420p", "aac", 1, 8, "", false,
                   false, "", false},
        RenderCase{"ProRes422HqFrom8Bit", Args{"--codec", "7", "--bpc", "8"}, "hq.mov", 320, 180, 8,
                   "25", "prores", "HQ", "", "pcm_s16le", 2, 6, "bt709", false, false, "", false},
        RenderCase{"HapFrom8Bit", Args{"--codec", "9", "--bpc", "8"}, "hap.mov", 320, 180, 8, "25",
                   "hap", "", "", "pcm_s16le", 2, 16, "", false, false, "", false},
        RenderCase{"H265From16Bit", Args{"--codec", "3", "--bpc", "16"}, "hevc.mov", 320, 180, 8,
                   "25", "hevc", "", "", "aac", 2, 8, "bt709", false, false, "", false},
        RenderCase{"AnimatedGifWithSoundLeavesNoAudioFile", Args{"--codec", "15", "--audio", "2"},
                   "anim.gif", 160, 90, 6, "12", "gif", "", "", "", 0, 0, "", false, false, "",
                   false},
        RenderCase{"NoSoundIsOneProcessWithoutAudio", Args{"--codec", "7", "--audio", "0"},
                   "silent.mov", 160, 90, 6, "24", "prores", "HQ", "", "", 0, 6, "bt709", false,
                   false, "", true},
        RenderCase{"PaddedRowsAndPremultipliedAlpha",
                   Args{"--codec", "8", "--alpha", "premul:000000", "--row-padding", "36"},
                   "premul.mov", 320, 180, 6, "24", "prores", "4444", "", "pcm_s16le", 2, 8,
                   "bt709", true, true, "", false},
        RenderCase{"SoundPaddedToTheFramesLength", Args{"--codec", "7", "--sound-fraction", "0.5"},
                   "half.mov", 160, 90, 12, "24", "prores", "HQ", "", "pcm_s16le", 2, 6, "bt709",
                   false, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
