// Hap, Hap Alpha and Hap Q exports at sizes that are not whole 4x4 texture blocks (a portrait
// 1080x1350, 854x480, 321x181, 2x2): the file states the asked size and decodes to it, showing
// the host's picture, whichever encoding the environment asks for.

#include "tests/shared/EndToEnd.h"
#include "tests/shared/ExpectMovie.h"

namespace tvx::test::exporter {
namespace {

struct HapSizeCase {
    const char* name;
    std::vector<std::string> settings;
    int width;
    int height;
    const char* stock; // TVX_STOCK_FFMPEG
};

void PrintTo(const HapSizeCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case sets TVX_STOCK_FFMPEG in the test body, so unsetting it in TearDown keeps the value
// from reaching later tests in the same process.
class HapSizes : public ::testing::TestWithParam<HapSizeCase> {
protected:
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(HapSizes, TheFileHasTheAskedSizeAndPicture) {
    const HapSizeCase& c = GetParam();
    // The overwrite flag 1 lets the empty string of most cases replace a value still set from
    // elsewhere, so only the case that gives "1" runs with a non-empty setting.
    setenv("TVX_STOCK_FFMPEG", c.stock, 1);
    const std::string out = scratch / "clip.mov";
    std::vector<std::string> args = {"--out",    out,
                                     "--width",  std::to_string(c.width),
                                     "--height", std::to_string(c.height),
                                     "--frames", "3",
                                     "--fps",    "24",
                                     "--audio",  "2"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const auto run = RunHost(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    // Three frames are exported, and the last one, index 2, is the frame decoded and compared.
    test::MovieExpectation expected{
        .videoStreams = 1u, .width = c.width, .height = c.height, .frames = 3, .decodedFrame = 2};
    // The host's pattern is checked only from 64 pixels wide. HapQTiny, at 2x2, is checked for
    // size and decoding only; every other case, 321 wide and up, is also checked for the picture.
    if (c.width >= 64)
        expected.patternFrame = 2;
    test::ExpectMovie(out, expected, scratch);
}

using Args = std::vector<std::string>;
const Args kHap = {"--codec", "9"};
const Args kHapAlpha = {"--codec", "9", "--alpha", "--param", "ADBEOvRenderAlpha=1"};
const Args kHapQ = {"--codec", "10"};

// Each case has at least one side that is not a multiple of 4. 1080x1350 has 1350 = 4*337 + 2, and
// 854x480 has 854 = 4*213 + 2.
INSTANTIATE_TEST_SUITE_P(NotWholeBlocks, HapSizes,
                         ::testing::Values(HapSizeCase{"HapPortrait", kHap, 1080, 1350, ""},
                                           HapSizeCase{"HapAlphaWide", kHapAlpha, 854, 480, ""},
                                           HapSizeCase{"HapQOdd", kHapQ, 321, 181, ""},
                                           HapSizeCase{"HapQTiny", kHapQ, 2, 2, ""},
                                           HapSizeCase{"HapOddAskedForStockFfmpeg", kHap, 321, 181,
                                                       "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
