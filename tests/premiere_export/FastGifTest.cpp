// Animated GIF from sequences faster than the 50 frames a second a GIF can play: the export keeps
// evenly spaced frames and plays at the sequence's own speed.

#include "tests/shared/EndToEnd.h"
#include "tests/shared/GifDelays.h"

namespace tvx::test::exporter {
namespace {

struct FastGifCase {
    const char* name;
    const char* fps;
    double rate;
    int frames;
    int keepEvery;
};

void PrintTo(const FastGifCase& c, std::ostream* os) {
    *os << c.name;
}

class FastGifTest : public ::testing::TestWithParam<FastGifCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(FastGifTest, PlaysAtTheSequencesSpeed) {
    const FastGifCase& c = GetParam();
    const auto run =
        RunHost({"--out", scratch / "fast.gif", "--codec", "15", "--fps", c.fps, "--frames",
                 std::to_string(c.frames), "--width", "160", "--height", "90", "--audio", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    test::ExpectGifAtTheRendersSpeed(scratch / "fast.gif", c.rate, c.frames, c.keepEvery, 160, 90,
                                     scratch);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FastGifTest,
    ::testing::Values(FastGifCase{"Sixty", "60", 60.0, 60, 2},
                      FastGifCase{"NtscSixty", "60000/1001", 60000.0 / 1001.0, 60, 2},
                      FastGifCase{"HundredTwentyOneFrameMore", "120", 120.0, 61, 3},
                      FastGifCase{"HundredTwentyOneFrame", "120", 120.0, 1, 3},
                      // A rate a GIF can play keeps every frame.
                      FastGifCase{"Fifty", "50", 50.0, 25, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
