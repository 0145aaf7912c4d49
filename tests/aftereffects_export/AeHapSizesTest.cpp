// Hap, Hap Alpha and Hap Q renders at sizes that are not whole 4x4 texture blocks: the file
// states the asked size and decodes to it, showing the comp's picture, however many frames the
// render has and whichever encoding the environment asks for.

#include "AeExport.h"
#include "tests/shared/ExpectMovie.h"

namespace tvx::test::output_module {
namespace {

struct AeHapSizeCase {
    const char* name;
    std::vector<std::string> settings;
    int width;
    int height;
    int frames;
    const char* stock; // TVX_STOCK_FFMPEG
};

void PrintTo(const AeHapSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class AeHapSizes : public ::testing::TestWithParam<AeHapSizeCase> {
protected:
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(AeHapSizes, TheFileHasTheAskedSizeAndPicture) {
    const AeHapSizeCase& c = GetParam();
    setenv("TVX_STOCK_FFMPEG", c.stock, 1);
    const std::string out = scratch / "comp.mov";
    std::vector<std::string> args = {"render",
                                     "--out",
                                     out,
                                     "--width",
                                     std::to_string(c.width),
                                     "--height",
                                     std::to_string(c.height),
                                     "--fps",
                                     "25",
                                     "--frames",
                                     std::to_string(c.frames)};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const HostRun run = RunAeHost(args, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const int last = c.frames - 1;
    test::ExpectMovie(out,
                      {.videoStreams = 1u,
                       .width = c.width,
                       .height = c.height,
                       .frames = c.frames,
                       .decodedFrame = last,
                       .patternFrame = last},
                      scratch);
}

using Args = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    NotWholeBlocks, AeHapSizes,
    ::testing::Values(
        // The render that failed at its fourth frame, and a short one that failed at its end.
        AeHapSizeCase{"HapPortrait48Frames", {"--codec", "9"}, 1080, 1350, 48, ""},
        AeHapSizeCase{"HapPortrait3Frames", {"--codec", "9", "--audio", "2"}, 1080, 1350, 3, ""},
        AeHapSizeCase{"HapAlphaOdd", {"--codec", "9", "--alpha", "straight"}, 321, 181, 3, ""},
        AeHapSizeCase{"HapQDeepWide", {"--codec", "10", "--bpc", "16"}, 854, 480, 3, ""},
        AeHapSizeCase{"HapQAskedForStockFfmpeg", {"--codec", "10"}, 321, 181, 3, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
