// ProRes and Hap from After Effects, whose raw frames ffvantor reads and encodes itself: the video
// line (into the temporary file, or the output when there is no sound) and the mux line after it
// make the file stock ffmpeg makes of the same lines, stream for stream and packet for packet, with
// every packet's time stamps and duration, large encoded frames too.

#include "AeExport.h"
#include "tests/shared/StockComparison.h"

namespace tvx::test::output_module {
namespace {

using Args = std::vector<std::string>;

struct AeStandInCase {
    const char* name;
    Args settings;
    int width = 64;
    int height = 48;
    int frames = 5;
};

void PrintTo(const AeStandInCase& c, std::ostream* os) {
    *os << c.name;
}

class AeStandInEncode : public ::testing::TestWithParam<AeStandInCase> {
protected:
    void TearDown() override {
        unsetenv("TVX_FFMPEG");
        unsetenv("TVX_STOCK_FFMPEG");
    }

    // Renders through the recording encoder; the raw-frame lines it saw.
    int Render(const std::string& out, bool stock, const std::string& log) {
        setenv("TVX_FFMPEG", test::WriteRecordingEncoder(scratch / "ffmpeg", log).c_str(), 1);
        // The stand-in takes even frames this small, which it leaves to stock ffmpeg otherwise.
        setenv("TVX_STOCK_FFMPEG", stock ? "1" : "0", 1);
        const AeStandInCase& c = GetParam();
        Args args = {"render",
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
        args.insert(args.end(), GetParam().settings.begin(), GetParam().settings.end());
        const HostRun run = RunAeHost(args, scratch);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return test::RawVideoLines(log);
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(AeStandInEncode, IsTheRenderStockFfmpegMakes) {
    const std::string ours = scratch / "ours.mov";
    const std::string stock = scratch / "stock.mov";
    EXPECT_EQ(Render(ours, false, scratch / "ours.log"), 0) << "ffmpeg read the raw frames";
    EXPECT_EQ(Render(stock, true, scratch / "stock.log"), 1);

    test::ExpectSameMovie(ours, stock, scratch);
    // Only the outputs, the logs and the recording encoder are left: no temporary file.
    EXPECT_EQ(scratch.Names(),
              (std::set<std::string>{"ffmpeg", "ours.log", "ours.mov", "stock.log", "stock.mov"}));
}

INSTANTIATE_TEST_SUITE_P(
    VideoAndMuxLines, AeStandInEncode,
    ::testing::Values(
        AeStandInCase{"ProRes4444DeepStraightAlphaWithSound",
                      {"--codec", "8", "--bpc", "16", "--alpha", "straight", "--audio", "2"}},
        AeStandInCase{"ProRes422HqNoSound", {"--codec", "7", "--sound", "none"}},
        // The everyday render at its own size, which ffvantor takes on several processors.
        AeStandInCase{"ProRes422Hq1080pDetailedWithSound",
                      {"--codec", "7", "--audio", "2", "--detail"},
                      1920,
                      1080,
                      4},
        AeStandInCase{"HapWithSound", {"--codec", "9", "--audio", "2"}},
        AeStandInCase{"HapQDeepWithSound", {"--codec", "10", "--bpc", "16", "--audio", "2"}},
        // Large encoded frames: 17 MB of grainy ProRes 4444 with 16-bit alpha, 4 MB of Hap.
        AeStandInCase{
            "ProRes4444Deep4kDetailedWithSound",
            {"--codec", "8", "--bpc", "16", "--alpha", "straight", "--audio", "2", "--detail"},
            3840,
            2160,
            3},
        AeStandInCase{"HapUncompressed4kWithSound",
                      {"--codec", "9", "--set", "hapSnappy=0", "--audio", "2"},
                      3840,
                      2160,
                      3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
