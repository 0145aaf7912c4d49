// An animated GIF from a comp faster than the 50 frames a second a GIF can play keeps evenly
// spaced frames and plays at the comp's own speed.

#include "AeExport.h"
#include "tests/shared/GifDelays.h"

namespace tvx::test::output_module {
namespace {

TEST(AeFastGifTest, SixtyFramesASecondPlayAtTheCompsSpeed) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const HostRun run =
        RunAeHost({"render", "--out", scratch / "fast.gif", "--codec", "15", "--fps", "60",
                   "--frames", "60", "--width", "160", "--height", "90", "--audio", "0"},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    test::ExpectGifAtTheRendersSpeed(scratch / "fast.gif", 60.0, 60, 2, 160, 90, scratch);
}

} // namespace
} // namespace tvx::test::output_module
