// AAC sound muxed at the end of an After Effects render plays with the picture: it starts at the
// first frame to the sample and lasts as long as the frames, whatever the rate and the container.

#include "AeExport.h"
#include "tests/shared/SoundSync.h"

namespace tvx::test::output_module {
namespace {

class AeSoundSyncTest : public ::testing::TestWithParam<SyncCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(AeSoundSyncTest, AacStartsWithTheFirstFrameAndEndsWithTheLast) {
    const SyncCase& c = GetParam();
    const std::string out = scratch / (std::string("sync.") + c.container);
    const HostRun run =
        RunAeHost({"render", "--out", out, "--container", c.container, "--codec", "1", "--frames",
                   "48", "--fps", "24", "--audio-rate", std::to_string(c.rate)},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{fs::path(out).filename().string()});

    test::ExpectSoundPlaysWithPicture(out, c.rate, 2.0);
}

INSTANTIATE_TEST_SUITE_P(RatesAndContainers, AeSoundSyncTest,
                         ::testing::Values(SyncCase{"Mov48k", "mov", 48000},
                                           SyncCase{"Mov44k1", "mov", 44100},
                                           SyncCase{"Mp448k", "mp4", 48000},
                                           SyncCase{"Mp444k1", "mp4", 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
