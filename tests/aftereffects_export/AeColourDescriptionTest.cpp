// ProRes renders from After Effects describe their colours as the line asks (BT.709, video range)
// in every frame header and in the sample description, through the temporary video file and the
// mux, whichever way the frames were encoded.

#include "AeExport.h"
#include "tests/shared/ColourDescription.h"

namespace tvx::test::output_module {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct AeColourCase {
    const char* name;
    std::vector<std::string> settings;
    const char* stock; // TVX_STOCK_FFMPEG: "1" stock ffmpeg encodes, "0" ffvantor itself
};

void PrintTo(const AeColourCase& c, std::ostream* os) {
    *os << c.name;
}

class AeColourDescription : public ::testing::TestWithParam<AeColourCase> {
protected:
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(AeColourDescription, EveryFrameAndTheDescriptionSayBt709VideoRange) {
    setenv("TVX_STOCK_FFMPEG", GetParam().stock, 1);
    const std::string out = scratch / "comp.mov";
    std::vector<std::string> args = {"render",
                                     "--out",
                                     out,
                                     "--width",
                                     std::to_string(kWidth),
                                     "--height",
                                     std::to_string(kHeight),
                                     "--fps",
                                     "25",
                                     "--frames",
                                     "2"};
    args.insert(args.end(), GetParam().settings.begin(), GetParam().settings.end());
    const HostRun run = RunAeHost(args, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    test::ExpectBt709VideoRange(out, kWidth, kHeight, scratch);
}

INSTANTIATE_TEST_SUITE_P(
    ProRes, AeColourDescription,
    ::testing::Values(
        AeColourCase{"Hq8BitWithSound", {"--codec", "7", "--audio", "2"}, "1"},
        AeColourCase{"P4444DeepAlphaWithSound",
                     {"--codec", "8", "--bpc", "16", "--alpha", "straight", "--audio", "2"},
                     "1"},
        AeColourCase{"P4444DeepAlphaEncodedByTheStandIn",
                     {"--codec", "8", "--bpc", "16", "--alpha", "straight", "--audio", "2"},
                     "0"},
        AeColourCase{"ProxyEncodedByTheStandIn", {"--codec", "4", "--sound", "none"}, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
