// ProRes exports describe their colours as the line asks (BT.709, video range) in every frame
// header and in the sample description, whichever way the frames were encoded, so that a player
// that does not guess shows the picture's own colours; high-definition H.264 and H.265 as well.

#include "tests/shared/ColourDescription.h"

#include "tests/shared/EndToEnd.h"

namespace tvx::test::exporter {
namespace {

struct ColourCase {
    const char* name;
    std::vector<std::string> settings;
    const char* stock; // TVX_STOCK_FFMPEG: "1" stock ffmpeg encodes, "0" ffvantor itself
    int width = 64;
    int height = 48;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourDescription : public ::testing::TestWithParam<ColourCase> {
protected:
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(ColourDescription, EveryFrameAndTheDescriptionSayBt709VideoRange) {
    setenv("TVX_STOCK_FFMPEG", GetParam().stock, 1);
    const std::string out = scratch / "clip.mov";
    const int width = GetParam().width, height = GetParam().height;
    std::vector<std::string> args = {"--out",    out,
                                     "--width",  std::to_string(width),
                                     "--height", std::to_string(height),
                                     "--frames", "2",
                                     "--fps",    "24"};
    args.insert(args.end(), GetParam().settings.begin(), GetParam().settings.end());
    const auto run = RunHost(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    test::ExpectBt709VideoRange(out, width, height, scratch);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ColourDescription,
    ::testing::Values(
        ColourCase{"Proxy", {"--codec", "4", "--audio", "2"}, "1"},
        ColourCase{"Lt", {"--codec", "5", "--audio", "0"}, "1"},
        ColourCase{"Standard", {"--codec", "6", "--audio", "2"}, "1"},
        ColourCase{"Hq", {"--codec", "7", "--audio", "2"}, "1"},
        ColourCase{"Ultra", {"--codec", "13", "--audio", "0"}, "1"},
        ColourCase{"P4444Alpha",
                   {"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1", "--audio", "2"},
                   "1"},
        ColourCase{"P4444Light", {"--codec", "11", "--audio", "0"}, "1"},
        ColourCase{"P4444Xq", {"--codec", "12", "--audio", "2"}, "1"},
        ColourCase{"HqEncodedByTheStandIn", {"--codec", "7", "--audio", "2"}, "0"},
        ColourCase{"ProxyEncodedByTheStandIn", {"--codec", "4", "--audio", "0"}, "0"},
        ColourCase{"P4444AlphaEncodedByTheStandIn",
                   {"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1", "--audio", "2"},
                   "0"},
        // Below high definition H.264 is Rec. 601 and says nothing; H.264 RGB is no YUV.
        ColourCase{"H264", {"--codec", "1", "--audio", "0"}, "1", 1280, 720},
        ColourCase{"H265", {"--codec", "3", "--audio", "0"}, "1", 1280, 720}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
