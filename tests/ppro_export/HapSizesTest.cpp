// Hap, Hap Alpha and Hap Q exports at sizes that are not whole 4x4 texture blocks (a portrait
// 1080x1350, 854x480, 321x181, 2x2): the file states the asked size and decodes to it, showing
// the host's picture, whichever encoding the environment asks for.

#include "tests/shared/EndToEnd.h"

namespace tvx::exporttest {
namespace {

// One export case: codec settings appended to the host's arguments, the asked size, and the value
// put in TVX_STOCK_FFMPEG for the run (an empty string or "1" in the cases below).
struct HapSizeCase {
    const char* name;
    std::vector<std::string> settings;
    int width;
    int height;
    const char* stock; // TVX_STOCK_FFMPEG
};

// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const HapSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class HapSizes : public ::testing::TestWithParam<HapSizeCase> {
protected:
    // Clears the variable after every case, so one case's value does not carry over into the next
    // case or into other suites.
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder scratch;
};

TEST_P(HapSizes, TheFileHasTheAskedSizeAndPicture) {
    const HapSizeCase& c = GetParam();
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

    const auto video = StreamsOfType(Probe(out, scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("width"), std::to_string(c.width));
    EXPECT_EQ(video[0].at("height"), std::to_string(c.height));
    EXPECT_EQ(video[0].at("nb_frames"), "3");
    // Frame index 2 is the last of the 3 frames exported.
    const test::DecodedFrame last = test::DecodeFrame(out, 2, c.width, c.height, scratch);
    // Four bytes per pixel; for 321x181 that is 58,101 × 4 = 232,404 bytes.
    EXPECT_EQ(last.bytes.size(), std::size_t(c.width) * c.height * 4);
    // Below 64 pixels wide (here only the 2x2 case), only the byte count is checked, not the
    // picture.
    if (c.width >= 64) {
        const PictureReading picture = test::ReadPicture(last);
        EXPECT_EQ(std::string(picture.quadrant, 4), "rgby");
        EXPECT_EQ(picture.frameNumber, 2u);
    }
}

using Args = std::vector<std::string>;
const Args kHap = {"--codec", "9"};
// The alpha set asks for alpha twice: once through the exporter's --alpha flag and once through
// the host's render-alpha parameter.
const Args kHapAlpha = {"--codec", "9", "--alpha", "--param", "ADBEOvRenderAlpha=1"};
const Args kHapQ = {"--codec", "10"};

INSTANTIATE_TEST_SUITE_P(NotWholeBlocks, HapSizes,
                         ::testing::Values(HapSizeCase{"HapPortrait", kHap, 1080, 1350, ""},
                                           HapSizeCase{"HapAlphaWide", kHapAlpha, 854, 480, ""},
                                           HapSizeCase{"HapQOdd", kHapQ, 321, 181, ""},
                                           HapSizeCase{"HapQTiny", kHapQ, 2, 2, ""},
                                           HapSizeCase{"HapOddAskedForStockFfmpeg", kHap, 321, 181,
                                                       "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::exporttest
