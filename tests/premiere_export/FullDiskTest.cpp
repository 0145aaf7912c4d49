// A disk that fills during a Premiere Pro export, wherever it fills: the export succeeds with a
// complete movie or fails saying why, with nothing unfinished left under the output's name.

#include "tests/shared/EndToEnd.h"
#include "tests/shared/FullDiskSweep.h"

namespace tvx::test::exporter {
namespace {

constexpr int kFrames = 120;
constexpr int kFps = 24;

struct DiskCase {
    const char* name;
    test::FullDiskCase disk;
};

void PrintTo(const DiskCase& c, std::ostream* os) {
    *os << c.name;
}

class FullDiskTest : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(FullDiskTest, NeverPassesAnUnfinishedFileForAnExport) {
    const test::FullDiskCase& c = GetParam().disk;
    test::SweepFreeSpace(c, "clip.mov", scratch, [&](const std::string& output) {
        const auto run = RunHost({"--out", output, "--frames", std::to_string(c.frames), "--fps",
                                  std::to_string(kFps), "--width", "320", "--height", "180",
                                  "--audio", c.sound ? "2" : "0", "--detail"});
        return test::DiskRender{run.exitCode, run.errors};
    });
}

// The sound is exported first, into 16-bit stereo PCM at 48 kHz, which the video's encoder then
// reads beside the frames.
constexpr std::uint64_t kSoundFileBytes = std::uint64_t(kFrames) * 48000 * 2 * 2 / kFps;

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest,
                         ::testing::Values(DiskCase{"PictureOnly", {kFrames, false, 0, false}},
                                           DiskCase{"PictureAndSound",
                                                    {kFrames, true, kSoundFileBytes, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
