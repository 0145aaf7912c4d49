// The exporter's AAC sound plays with the picture: it starts at the first frame to the sample
// and lasts as long as the frames.

#include "tests/shared/SoundSync.h"

#include "tests/shared/EndToEnd.h"

namespace tvx::exporttest {
namespace {

// container is both the file extension and the --container value; rate is the sample rate asked
// for, in Hz.
struct SyncCase {
    const char* name;
    const char* container;
    int rate;
};

class SoundSyncTest : public ::testing::TestWithParam<SyncCase> {
protected:
    // TVX_FFMPEG is cleared before each case so that a value set in the environment cannot affect
    // the run.
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch;
};

TEST_P(SoundSyncTest, AacStartsWithTheFirstFrameAndEndsWithTheLast) {
    const SyncCase& c = GetParam();
    const std::string out = scratch / (std::string("sync.") + c.container);
    const auto run = RunHost({"--out", out, "--container", c.container, "--codec", "1", "--frames",
                              "48", "--fps", "24", "--audio-rate", std::to_string(c.rate)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::vector<float> sound = test::DecodeSound(out);
    // Each of the two decoded channels must start within one sample of the first frame.
    for (int channel : {0, 1}) {
        const auto lag = test::SoundLag(sound, 2, channel, c.rate);
        ASSERT_TRUE(lag.has_value()) << "channel " << channel << " is silent";
        EXPECT_LE(std::abs(*lag), 1) << "channel " << channel << " is " << *lag << " samples late";
    }
    const double video = test::StreamDuration(out, "v");
    // 48 frames at 24 fps is exactly 2 s.
    EXPECT_DOUBLE_EQ(video, 2.0);
    // One AAC frame is 1024 samples: about 0.0213 s at 48 kHz and 0.0232 s at 44.1 kHz.
    EXPECT_NEAR(test::StreamDuration(out, "a"), video, 1024.0 / c.rate) << "one AAC frame at most";
}

INSTANTIATE_TEST_SUITE_P(RatesAndContainers, SoundSyncTest,
                         ::testing::Values(SyncCase{"Mov48k", "mov", 48000},
                                           SyncCase{"Mp444k1", "mp4", 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::exporttest
