// What the exporter asks of its host during an export, as the test host records it: the pixel
// format and progress shares of the export loop, the audio renderers and their blocks.

#include "hostapi/premiere/PixelFormats.h"
#include "testhosts/premiere/ExportJob.h"
#include "testhosts/premiere/PproHostCommandLine.h"
#include "tests/shared/EndToEnd.h"

#include <cstdio>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

// The host is kept alive after the job so its recorded state can be read. status stays -1 when
// parsing or loading fails before RunExportJob runs.
struct Export {
    std::unique_ptr<pprohost::PproHost> host;
    int status = -1;
    pprohost::ExportHostState& State() { return host->ExportState(); }
};

// Runs the main job in this process, so the host's records can be read afterwards.
Export RunExport(const ScratchFolder& scratch, const std::vector<std::string>& args) {
    // Mirrors the command-line host's argv: program name first, the plug-in from the build
    // directory, the output in scratch, then the caller's arguments.
    std::vector<std::string> all = {"tvx-ppro-host", "--plugin",
                                    std::string(TVX_BIN_DIR) + "/TessavoxPPME.so", "--out",
                                    scratch / "clip.mov"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers point into the strings of `all`, which must outlive ParseCommandLine. The
    // non-const data() they rely on needs C++17.
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    pprohost::HostOptions options;
    pprohost::JobOptions job;
    std::string error;
    Export e;
    // ADD_FAILURE does not abort. The early return leaves status at -1, so a caller's
    // ASSERT_EQ(e.status, 0) stops the test.
    if (!pprohost::ParseCommandLine(int(argv.size()), argv.data(), options, job, error)) {
        ADD_FAILURE() << error;
        return e;
    }
    e.host = std::make_unique<pprohost::PproHost>(options);
    if (!e.host->Load(error)) {
        ADD_FAILURE() << error;
        return e;
    }
    // The job's text output goes to /dev/null, because these tests read the host's records
    // instead.
    std::FILE* quiet = std::fopen("/dev/null", "w");
    e.status = pprohost::RunExportJob(*e.host, job, quiet);
    std::fclose(quiet);
    return e;
}

class ExportRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

struct FormatCase {
    const char* name;
    std::vector<std::string> args;
    uint32 pixelFormat;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelFormatTest : public ExportRequestsTest,
                        public ::testing::WithParamInterface<FormatCase> {};

// Two silent frames, so exactly one loop runs. The test checks the format that loop requested, the
// two reserved fields the loop parameters carry, and that both frames arrived.
TEST_P(PixelFormatTest, LoopAsksTheFormatTheCodecNeeds) {
    std::vector<std::string> args = {"--frames", "2", "--audio", "0"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Export e = RunExport(scratch, args);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e.State().loops.size(), 1u);
    EXPECT_EQ(e.State().loops[0].params.pixelFormat, GetParam().pixelFormat);
    EXPECT_EQ(e.State().loops[0].params.reserved37, 37);
    EXPECT_EQ(e.State().loops[0].params.reserved1, 1);
    EXPECT_EQ(e.State().loops[0].framesDelivered, 2);
}

using Args = std::vector<std::string>;

// Per the case names: H.264 switches between the 601 and 709 YUY2 formats with frame size (720x576
// against 1280x720). ProRes 4444 asks for BGRA only when both --alpha and ADBEOvRenderAlpha=1 are
// given. H.264 keeps YUY2 even with the alpha parameter.
INSTANTIATE_TEST_SUITE_P(
    Codecs, PixelFormatTest,
    ::testing::Values(
        FormatCase{"H264AtPalSizeIsRec601",
                   Args{"--codec", "1", "--width", "720", "--height", "576"}, kPixelFormatYUY2_601},
        FormatCase{"H264At720pIsRec709", Args{"--codec", "1", "--width", "1280", "--height", "720"},
                   kPixelFormatYUY2_709},
        FormatCase{"ProResHq", Args{"--codec", "7", "--width", "320", "--height", "180"},
                   kPixelFormatYUY2_709},
        FormatCase{"ProRes4444WithoutAlpha",
                   Args{"--codec", "8", "--width", "320", "--height", "180"}, kPixelFormatBGRX},
        FormatCase{"ProRes4444WithAlpha",
                   Args{"--codec", "8", "--width", "320", "--height", "180", "--alpha", "--param",
                        "ADBEOvRenderAlpha=1"},
                   kPixelFormatBGRA},
        FormatCase{"Hap", Args{"--codec", "9", "--width", "320", "--height", "180"},
                   kPixelFormatBGRX},
        FormatCase{"H264IgnoresTheAlphaSwitch",
                   Args{"--codec", "1", "--width", "1280", "--height", "720", "--param",
                        "ADBEOvRenderAlpha=1"},
                   kPixelFormatYUY2_709},
        FormatCase{"AnimatedGif", Args{"--codec", "15", "--width", "160", "--height", "90"},
                   kPixelFormatBGRX}),
    [](const auto& info) { return std::string(info.param.name); });

// The shares of the progress bar that the loop parameters report as already used before the frames
// and kept back after them. They are compared as floats.
struct ShareCase {
    const char* name;
    std::vector<std::string> args;
    float before;
    float after;
};

void PrintTo(const ShareCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressShareTest : public ExportRequestsTest,
                          public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ProgressShareTest, LoopKnowsWhatTheAudioUsedAndWhatTheEndKeeps) {
    std::vector<std::string> args = {"--frames", "2",   "--codec",  "7",
                                     "--width",  "160", "--height", "90"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Export e = RunExport(scratch, args);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e.State().loops.size(), 1u);
    EXPECT_FLOAT_EQ(e.State().loops[0].params.progressUsedBefore, GetParam().before);
    EXPECT_FLOAT_EQ(e.State().loops[0].params.progressKeptAfter, GetParam().after);
}

// Premiere Pro with audio expects 0.03 used before the frames. Media Encoder and silent exports
// expect none. ADBEOvRenderExtExtension=1 lowers the share kept after from 0.04 to 0.01.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ProgressShareTest,
    ::testing::Values(
        ShareCase{"PremiereProWithAudio", Args{"--audio", "2"}, 0.03f, 0.04f},
        ShareCase{"MediaEncoderWithAudio", Args{"--audio", "2", "--host", "ame"}, 0.0f, 0.04f},
        ShareCase{"PremiereProWithoutAudio", Args{"--audio", "0"}, 0.0f, 0.04f},
        ShareCase{"RenameFromExt", Args{"--audio", "0", "--param", "ADBEOvRenderExtExtension=1"},
                  0.0f, 0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

struct RendererCase {
    const char* name;
    std::vector<std::string> args;
    int suiteVersion;
    // Checked only when suiteVersion is 1.
    int32 channelType; // version 1
    int32 channelCount;
    // Checked only when suiteVersion is 2, after padding with zeros to kMaxAudioChannelLabels.
    std::vector<int32> labels; // version 2: the first labels, the rest 0
};

void PrintTo(const RendererCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioRendererTest : public ExportRequestsTest,
                          public ::testing::WithParamInterface<RendererCase> {};

// Exactly one renderer must be made, always for 32-bit float samples and with the case's channel
// count, and it must be released by the end. Which layout field is compared depends on the suite
// version.
TEST_P(AudioRendererTest, RendererIsMadeForTheLayout) {
    const RendererCase& c = GetParam();
    std::vector<std::string> args = {"--frames", "2",   "--codec",  "7",
                                     "--width",  "160", "--height", "90"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Export e = RunExport(scratch, args);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e.State().renderers.size(), 1u);
    const auto& r = e.State().renderers[0];
    EXPECT_EQ(r.suiteVersion, c.suiteVersion);
    EXPECT_EQ(r.sampleType, kAudioSampleType32BitFloat);
    EXPECT_EQ(r.channelCount, c.channelCount);
    EXPECT_TRUE(r.released);
    if (c.suiteVersion == 1) {
        EXPECT_EQ(r.channelType, c.channelType);
    } else {
        ASSERT_EQ(r.labels.size(), std::size_t(kMaxAudioChannelLabels));
        std::vector<int32> want = c.labels;
        // Pads the expected labels with zeros, so {} stands for all zeros and Film51Labels' six
        // values for six labels followed by zeros.
        want.resize(kMaxAudioChannelLabels, 0);
        EXPECT_EQ(r.labels, want);
    }
}

// With the version-2 suite refused, version 1 is used, and its channel type is the
// ADBEAudioNumChannels value (17) while the count stays 4. AllTracksAsOne expects ten channels
// with every label 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AudioRendererTest,
    ::testing::Values(RendererCase{"Stereo", Args{"--audio", "2"}, 1, 2, 2, {}},
                      RendererCase{"Film51Labels",
                                   Args{"--audio", "6", "--param", "ADBEAudioNumChannels=18"},
                                   2,
                                   0,
                                   6,
                                   {100, 102, 101, 104, 105, 103}},
                      RendererCase{"AmbisonicWyxz",
                                   Args{"--audio", "4", "--param", "ADBEAudioNumChannels=4"},
                                   2,
                                   0,
                                   4,
                                   {134, 136, 135, 137}},
                      RendererCase{"AllTracksAsOneWithoutLabels",
                                   Args{"--audio", "10", "--param", "ADBEAudioNumChannels=14"},
                                   2,
                                   0,
                                   10,
                                   {}},
                      RendererCase{"WithoutTheSecondSuiteTheLayoutIsTheType",
                                   Args{"--audio", "4", "--param", "ADBEAudioNumChannels=17",
                                        "--refuse-suite", "MediaCore Sequence Audio Suite@2"},
                                   1,
                                   17,
                                   4,
                                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// 240 frames at 24 fps is 10 s, and 480000 samples are read, which is 48000 per second. Blocks of
// 1920 give 480000 / 1920 = 250 reads. Only one progress value is reported.
TEST_F(ExportRequestsTest, TenSecondsInBlocksOf1920ReportProgressOnce) {
    Export e = RunExport(scratch, {"--frames", "240", "--fps", "24", "--codec", "7", "--width",
                                   "32", "--height", "18", "--audio", "2", "--max-blip", "1920"});
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e.State().renderers.size(), 1u);
    EXPECT_EQ(e.State().renderers[0].reads, 250);
    EXPECT_EQ(e.State().renderers[0].samplesRead, 480000u);
    ASSERT_EQ(e.State().progress.size(), 1u);
    // After the first block: 1 - 478080 * 0.95 / 480000 of Premiere Pro's audio share.
    EXPECT_NEAR(e.State().progress[0], (1.0 - 478080.0 * 0.95 / 480000.0) * 0.03, 1e-6);
}

// 24 frames at 24 fps give 48000 samples, and 46080 remain after the first 1920. The expected
// value is (1 - 0.96 * 0.95) * 0.9 = 0.088 * 0.9 = 0.0792.
TEST_F(ExportRequestsTest, MediaEncoderGivesTheAudioMostOfTheBar) {
    Export e = RunExport(scratch,
                         {"--host", "ame", "--frames", "24", "--fps", "24", "--codec", "7",
                          "--width", "32", "--height", "18", "--audio", "2", "--max-blip", "1920"});
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e.State().progress.size(), 1u);
    EXPECT_NEAR(e.State().progress[0], (1.0 - 46080.0 * 0.95 / 48000.0) * 0.9, 1e-6);
}

// A pause at frame 3 ends the first loop with a paused answer after frames 0 to 2. One resume then
// runs a second loop for frames 3 to 7 (five frames). The combined list shows no frame repeated or
// skipped.
TEST_F(ExportRequestsTest, PausedLoopRunsAgainFromTheNextFrame) {
    Export e = RunExport(scratch, {"--frames", "8", "--codec", "7", "--width", "64", "--height",
                                   "36", "--audio", "0", "--pause-at-frame", "3"});
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e.State().loops.size(), 2u);
    EXPECT_EQ(e.State().loops[0].answer, kResultExportPaused);
    EXPECT_EQ(e.State().loops[0].framesDelivered, 3);
    EXPECT_EQ(e.State().loops[1].framesDelivered, 5);
    EXPECT_EQ(e.State().resumes, 1);
    EXPECT_EQ(e.State().framesDelivered, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Frames 0 to 4 count as delivered, including the pixel-less frame 4, before the loop stops. The
// host run ends with status 1.
TEST_F(ExportRequestsTest, FrameWithoutPixelsStopsTheLoopWithMinusOne) {
    Export e = RunExport(scratch, {"--frames", "8", "--codec", "7", "--width", "64", "--height",
                                   "36", "--audio", "0", "--null-frame", "4"});
    EXPECT_EQ(e.status, 1);
    ASSERT_EQ(e.State().loops.size(), 1u);
    EXPECT_EQ(e.State().loops[0].answer, kResultNoPixels);
    EXPECT_EQ(e.State().loops[0].framesDelivered, 5);
}

} // namespace
} // namespace tvx::test::exporter
