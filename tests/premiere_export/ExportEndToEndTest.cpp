// The main job end to end: tvx-ppro-host exports a synthetic sequence through the plug-in and
// the real encoder; ffprobe and ffmpeg read the file back.

#include "tests/shared/EndToEnd.h"
#include "tests/shared/ExpectMovie.h"

#include <algorithm>

namespace tvx::test::exporter {
namespace {

// One export run: what the host is asked to do, and what ffprobe and the frame reader must find in
// the file.
struct ExportCase {
    const char* name;
    std::vector<std::string> args; // besides --out and the size
    // It may differ from fileName: the exporter can add or replace the extension, as the rename
    // and no-extension cases show.
    const char* outName;           // the path the host's file object holds
    const char* fileName;          // the file the export must write
    int width, height, frames, fps;
    const char* videoCodec;
    const char* profile; // "" when not checked
    int audioStreams;
    const char* audioCodec;
    int channels;         // per audio stream
    // Only cases with PCM audio set this; the probe's frame count of each audio stream is then
    // compared with frames × 48000 / fps.
    bool countSamples;    // PCM: every sample of the range is there
    const char* timecode; // "" when none
    bool alpha;
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds a scratch folder with its own settings folder for each case, so the name check can see
// every file the export leaves.
class MainJobTest : public ::testing::TestWithParam<ExportCase> {
protected:
    // Clears TVX_FFMPEG so that no encoder path set earlier in this process carries over into this
    // case.
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(MainJobTest, WritesThePictureAndSoundAskedFor) {
    const ExportCase& c = GetParam();
    // The fixed arguments come first and the case's own are appended after them.
    std::vector<std::string> args = {
        "--out",    scratch / c.outName,      "--width", std::to_string(c.width),
        "--height", std::to_string(c.height), "--fps",   std::to_string(c.fps),
        "--frames", std::to_string(c.frames)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunHost(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The host's error output must not contain the word "unbalanced".
    EXPECT_EQ(run.errors.find("unbalanced"), std::string::npos) << run.errors;
    // Nothing beside the output: no temporary file, no report, no log.
    EXPECT_EQ(scratch.Names(), std::set<std::string>{c.fileName});

    // The file is checked under fileName, not outName: for example "renamed.ext" becomes
    // "renamed.mov", "noext" becomes "noext.mov", and "clip.mov" with --container mp4 becomes
    // "clip.mp4".
    const std::string file = scratch / c.fileName;
    const bool sound = c.audioStreams > 0;
    // The encoder mark ", TVX " is required of every codec but GIF. The audio fields are only
    // checked when the case expects at least one audio stream, at 48000 Hz.
    const test::MovieExpectation expected{
        .videoStreams = 1u,
        .audioStreams = std::size_t(c.audioStreams),
        .videoCodec = c.videoCodec,
        .profile = test::IfGiven(c.profile),
        .timecode = test::IfGiven(c.timecode),
        .encoderMark = test::IfGiven(std::string(c.videoCodec) != "gif" ? ", TVX " : ""),
        .width = c.width,
        .height = c.height,
        .frames = c.frames,
        .audioCodec = sound ? test::IfGiven(c.audioCodec) : std::nullopt,
        .channels = sound ? std::optional<int>(c.channels) : std::nullopt,
        .sampleRate = sound ? std::optional<int>(48000) : std::nullopt};
    const auto streams = test::ExpectMovie(file, expected, scratch);
    // Example: 24 frames at 24 fps must give 48000 samples per stream, and 12 frames at 24 fps
    // must give 24000.
    if (c.countSamples) {
        for (const auto& a : StreamsOfType(streams, "audio")) {
            EXPECT_EQ(a.at("nb_frames"), std::to_string(c.frames * 48000 / c.fps));
        }
    }

    // Checks the first, middle and last frames; for 24 frames these are 0, 12 and 23, and for 4
    // frames 0, 2 and 3.
    for (const int n : {0, c.frames / 2, c.frames - 1}) {
        const PictureReading r = ReadFrame(file, n, c.width, c.height, scratch);
        // The four quadrants must read red, green, blue and yellow in that order; any other order
        // means the picture was flipped or turned.
        EXPECT_EQ(std::string(r.quadrant, 4), "rgby") << "frame " << n << " is turned";
        EXPECT_TRUE(r.cornerWhite) << "frame " << n;
        // The number read from the frame's band must match its position, so no frame was dropped,
        // repeated or reordered.
        EXPECT_EQ(r.frameNumber, std::uint32_t(n));
        // The four quadrants' alpha values step down from near 255 to about 192, 128 and 64,
        // within 8 either way.
        if (c.alpha) {
            EXPECT_GT(r.alpha[0], 240);
            EXPECT_NEAR(r.alpha[1], 192, 8);
            EXPECT_NEAR(r.alpha[2], 128, 8);
            EXPECT_NEAR(r.alpha[3], 64, 8);
        }
    }
}

using Args = std::vector<std::string>;

// The audio cases map the host's channel setting to streams as the table states.
// ADBEAudioNumChannels=18 gives one 6-channel stream, 16 gives four mono streams, and 15 gives two
// stereo streams. Audio depth 2 gives pcm_s24le and depth 3 gives pcm_f32le. A GIF asked for
// stereo still has no audio stream.
INSTANTIATE_TEST_SUITE_P(
    Exports, MainJobTest,
    ::testing::Values(
        ExportCase{"ProResHqFullHdStereoTimecode",
                   Args{"--codec", "7", "--audio", "2", "--timecode", "01:00:00:00"}, "clip.mov",
                   "clip.mov", 1920, 1080, 24, 24, "prores", "HQ", 1, "pcm_s16le", 2, true,
                   "01:00:00:00", false},
        ExportCase{"H264Mp4Aac", Args{"--codec", "1", "--container", "mp4", "--audio", "2"},
                   "clip.mov", "clip.mp4", 320, 180, 24, 24, "h264", "", 1, "aac", 2, false, "",
                   false},
        ExportCase{"H264StandardDefinition", Args{"--codec", "1", "--audio", "2"}, "sd.mov",
                   "sd.mov", 720, 576, 10, 25, "h264", "", 1, "aac", 2, false, "", false},
        ExportCase{
            "ProRes4444Alpha",
            Args{"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1", "--audio", "0"},
            "alpha.mov", "alpha.mov", 320, 180, 12, 24, "prores", "4444", 0, "", 0, false, "",
            true},
        ExportCase{"Hap", Args{"--codec", "9", "--audio", "2"}, "hap.mov", "hap.mov", 320, 180, 12,
                   24, "hap", "", 1, "pcm_s16le", 2, true, "", false},
        ExportCase{"AnimatedGifHasNoSound", Args{"--codec", "15", "--audio", "2"}, "anim.gif",
                   "anim.gif", 160, 90, 6, 12, "gif", "", 0, "", 0, false, "", false},
        ExportCase{"Surround51In24Bit",
                   Args{"--codec", "7", "--audio", "6", "--param", "ADBEOvAudioDepth=2"}, "s51.mov",
                   "s51.mov", 320, 180, 12, 24, "prores", "HQ", 1, "pcm_s24le", 6, true, "", false},
        ExportCase{"Film51WithChannelLabels",
                   Args{"--codec", "7", "--audio", "6", "--param", "ADBEAudioNumChannels=18"},
                   "film.mov", "film.mov", 320, 180, 12, 24, "prores", "HQ", 1, "pcm_s16le", 6,
                   true, "", false},
        ExportCase{"MonoTracksInFloat",
                   Args{"--codec", "7", "--audio", "4", "--param", "ADBEAudioNumChannels=16",
                        "--param", "ADBEOvAudioDepth=3"},
                   "mono.mov", "mono.mov", 320, 180, 12, 24, "prores", "HQ", 4, "pcm_f32le", 1,
                   true, "", false},
        ExportCase{"StereoTracks",
                   Args{"--codec", "7", "--audio", "4", "--param", "ADBEAudioNumChannels=15"},
                   "stereo.mov", "stereo.mov", 320, 180, 12, 24, "prores", "HQ", 2, "pcm_s16le", 2,
                   true, "", false},
        ExportCase{"PaddedYuvRows", Args{"--codec", "1", "--audio", "0", "--row-padding", "40"},
                   "padyuv.mov", "padyuv.mov", 320, 180, 8, 24, "h264", "", 0, "", 0, false, "",
                   false},
        ExportCase{"PaddedBottomUpRows",
                   Args{"--codec", "8", "--audio", "0", "--row-padding", "24"}, "padbgr.mov",
                   "padbgr.mov", 320, 180, 8, 24, "prores", "4444", 0, "", 0, false, "", false},
        ExportCase{"ResumesAfterAPauseOfTheLoop",
                   Args{"--codec", "7", "--audio", "2", "--pause-at-frame", "5"}, "paused.mov",
                   "paused.mov", 320, 180, 12, 24, "prores", "HQ", 1, "pcm_s16le", 2, true, "",
                   false},
        ExportCase{"ResumesAfterAPauseOfTheAudio",
                   Args{"--codec", "7", "--audio", "2", "--pause-at-progress", "1"}, "apaused.mov",
                   "apaused.mov", 320, 180, 12, 24, "prores", "HQ", 1, "pcm_s16le", 2, true, "",
                   false},
        ExportCase{"RenameFromExtWritesTheRealExtension",
                   Args{"--codec", "7", "--audio", "0", "--param", "ADBEOvRenderExtExtension=1"},
                   "renamed.ext", "renamed.mov", 160, 90, 4, 24, "prores", "HQ", 0, "", 0, false,
                   "", false},
        ExportCase{"NameWithoutExtensionGetsOne", Args{"--codec", "7", "--audio", "0"}, "noext",
                   "noext.mov", 160, 90, 4, 24, "prores", "HQ", 0, "", 0, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The extension is looked for only in the file's own name: "my.project/clip" must become
// "my.project/clip.mov", with nothing written beside the folder.
TEST(OutputPathTest, ADotInAFolderNeverMovesTheOutput) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    fs::create_directories(scratch.Path() / "my.project");
    const auto run = RunHost({"--out", scratch / "my.project/clip", "--codec", "7", "--width",
                              "160", "--height", "90", "--frames", "4", "--audio", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"my.project"});
    std::set<std::string> inside;
    for (const auto& e : fs::directory_iterator(scratch.Path() / "my.project")) {
        inside.insert(e.path().filename().string());
    }
    EXPECT_EQ(inside, std::set<std::string>{"clip.mov"});
}

} // namespace
} // namespace tvx::test::exporter

namespace tvx::test::exporter {
namespace {

struct SampleCase {
    const char* name;
    const char* depth; // ADBEOvAudioDepth
    // With a nonzero scale, the expected sample is quantised as the host's integer conversion does
    // before it is compared.
    double scale;      // the integer full scale the host converts to; 0 for float
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioSamplesTest : public ::testing::TestWithParam<SampleCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// Each channel keeps its own sine, in order, converted exactly as the host's audio suite does.
TEST_P(AudioSamplesTest, EveryChannelCarriesItsSineAtTheChosenDepth) {
    // 12 frames at 24 fps is half a second, which at 48000 Hz is the 24000 samples per channel
    // that kSamples names.
    const SampleCase& c = GetParam();
    const auto run = RunHost({"--out", scratch / "clip.mov", "--codec", "7", "--width", "160",
                              "--height", "90", "--frames", "12", "--fps", "24", "--audio", "6",
                              "--param", std::string("ADBEOvAudioDepth=") + c.depth});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string raw = scratch / "audio.f32";
    // Decodes the first audio stream into raw interleaved 32-bit floats, so one comparison path
    // serves every depth.
    test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-i", scratch / "clip.mov", "-map", "0:a:0",
                      "-f", "f32le", "-acodec", "pcm_f32le", raw});
    const std::string bytes = ReadFile(raw);
    constexpr int kChannels = 6;
    constexpr int kSamples = 24000;
    // 6 channels × 24000 samples × 4 bytes = 576000 bytes; any other size means samples were lost
    // or added.
    ASSERT_EQ(bytes.size(), std::size_t(kChannels) * kSamples * sizeof(float));
    std::vector<std::vector<float>> expected(kChannels, std::vector<float>(kSamples));
    std::vector<float*> channels;
    for (auto& ch : expected) {
        channels.push_back(ch.data());
    }
    // Generates the expected sines with the generator the test host feeds the export, starting at
    // sample 0.
    pprohost::SyntheticAudio::Fill(channels.data(), kChannels, kSamples, 0, 48000.0);
    const auto* decoded = reinterpret_cast<const float*>(bytes.data());
    int mismatches = 0;
    for (int i = 0; i < kSamples; ++i) {
        for (int ch = 0; ch < kChannels; ++ch) {
            float want = expected[size_t(ch)][size_t(i)];
            // Example at 16 bits: 0.5 × 32767 = 16383.5, which lround takes to 16384, and 16384 /
            // 32768 = 0.5. The divisor is full scale plus one because the decoder reads the
            // integer as a fraction of 32768.
            if (c.scale != 0.0) {
                // The integer sample, read back as a fraction of full scale.
                want = float(double(std::lround(double(want) * c.scale)) / (c.scale + 1.0));
            }
            // The comparison is exact, so float audio must come back bit for bit. Only the first
            // four mismatches are reported, but every mismatch is counted.
            if (decoded[i * kChannels + ch] != want && ++mismatches < 5) {
                ADD_FAILURE() << "sample " << i << " channel " << ch << ": "
                              << decoded[i * kChannels + ch] << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, AudioSamplesTest,
                         ::testing::Values(SampleCase{"Integer16", "1", 32767.0},
                                           SampleCase{"Integer24", "2", 8388607.0},
                                           SampleCase{"Float32BitForBit", "3", 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeLogTest, WriteLogKeepsTheLogBesideTheOutput) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    fs::create_directories(scratch.Path() / "config/Orvalen/Tessavox");
    // writeLog=1 in the settings folder's Config.ini makes the export keep its log as
    // "clip.mov.log" beside the output.
    std::ofstream(scratch.Path() / "config/Orvalen/Tessavox/Config.ini") << "writeLog=1\n";
    const auto run = RunHost({"--out", scratch / "clip.mov", "--codec", "7", "--width", "160",
                              "--height", "90", "--frames", "4", "--audio", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"clip.mov", "clip.mov.log"}));
    const std::string log = ReadFile(scratch / "clip.mov.log");
    // The log must contain these entries.
    EXPECT_NE(log.find("DMPEL : 0"), std::string::npos) << log;
    EXPECT_NE(log.find("footagePxFormatStr"), std::string::npos) << log;
}

} // namespace
} // namespace tvx::test::exporter

namespace tvx::test::exporter {
namespace {

// Render nodes have no display: the export never needs one.
TEST(HeadlessTest, ExportsWithoutADisplay) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    // DISPLAY is saved and restored before the ASSERT, because a failing ASSERT returns and would
    // leave it unset for the rest of the process.
    const std::string display = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const auto run = RunHost({"--out", scratch / "clip.mov", "--codec", "7", "--width", "160",
                              "--height", "90", "--frames", "4", "--audio", "2"});
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
    }
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"clip.mov"});
}

// VR Auto asks the host for the sequence's projection; a sequence that is not VR is exported
// without VR metadata and the log says why.
TEST(EncodeLogTest, VrAutoOnAFlatSequenceSaysSoInTheLog) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    fs::create_directories(scratch.Path() / "config/Orvalen/Tessavox");
    std::ofstream(scratch.Path() / "config/Orvalen/Tessavox/Config.ini") << "writeLog=1\n";
    // vrMode=2 asks for VR Auto; the host's sequence has no VR projection, so the log must say the
    // sequence does not fit VR360 Auto.
    const auto run = RunHost({"--out", scratch / "clip.mov", "--codec", "7", "--set", "vrMode=2",
                              "--width", "160", "--height", "90", "--frames", "4", "--audio", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadFile(scratch / "clip.mov.log");
    EXPECT_NE(log.find("not compatible with VR360 Auto"), std::string::npos) << log;
}

} // namespace
} // namespace tvx::test::exporter
