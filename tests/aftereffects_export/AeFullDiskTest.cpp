// A disk that fills during an After Effects render, wherever it fills: the render succeeds with a
// complete movie or fails saying why, with nothing unfinished left under the output's name.

#include "AeExport.h"
#include "tests/shared/FullDiskSweep.h"

namespace tvx::test::output_module {
namespace {

struct AeDiskCase {
    const char* name;
    test::FullDiskCase disk;
};

void PrintTo(const AeDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class AeFullDiskTest : public ::testing::TestWithParam<AeDiskCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(AeFullDiskTest, NeverPassesAnUnfinishedFileForARender) {
    const test::FullDiskCase& c = GetParam().disk;
    test::SweepFreeSpace(c, "clip.mov", scratch, [&](const std::string& output) {
        const HostRun run =
            RunAeHost({"render", "--out", output, "--frames", std::to_string(c.frames), "--audio",
                       c.sound ? "2" : "0", "--detail"},
                      scratch);
        return test::DiskRender{run.exitCode, run.errors};
    });
}

INSTANTIATE_TEST_SUITE_P(
    Disks, AeFullDiskTest,
    ::testing::Values(AeDiskCase{"PictureOnly", {120, false, 0, false}},
                      // The video and the sound go to temporary files, joined at the end.
                      AeDiskCase{"PictureAndSound", {120, true, 0, true}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
