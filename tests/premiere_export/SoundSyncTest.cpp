// The exporter's AAC sound plays with the picture: it starts at the first frame to the sample
// and lasts as long as the frames.

#include "tests/shared/SoundSync.h"

#include "tests/shared/EndToEnd.h"

namespace tvx::test::exporter {
namespace {

class SoundSyncTest : public ::testing::TestWithParam<SyncCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(SoundSyncTest, AacStartsWithTheFirstFrameAndEndsWithTheLast) {
    const SyncCase& c = GetParam();
    const std::string out = scratch / (std::string("sync.") + c.container);
    const auto run = RunHost({"--out", out, "--container", c.container, "--codec", "1", "--frames",
                              "48", "--fps", "24", "--audio-rate", std::to_string(c.rate)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    test::ExpectSoundPlaysWithPicture(out, c.rate, 2.0);
}

INSTANTIATE_TEST_SUITE_P(RatesAndContainers, SoundSyncTest,
                         ::testing::Values(SyncCase{"Mov48k", "mov", 48000},
                                           SyncCase{"Mp444k1", "mp4", 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
