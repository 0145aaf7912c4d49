// ProRes and Hap exports from Premiere Pro's side, whose raw frames ffvantor reads and encodes
// itself: each is the export stock ffmpeg makes of the same lines, stream for stream, tag for tag
// and packet for packet (frames and audio samples, with every packet's time stamps and duration),
// and only the writer stage reads no raw frames. Large encoded frames (megabytes each) keep their
// durations as small ones do.

#include "tests/shared/EndToEnd.h"
#include "tests/shared/StockComparison.h"

namespace tvx::test::exporter {
namespace {

using Args = std::vector<std::string>;

struct StandInCase {
    const char* name;
    Args settings;
    int width = 64;
    int height = 48;
    int frames = 6;
    const char* fps = "24";
};

void PrintTo(const StandInCase& c, std::ostream* os) {
    *os << c.name;
}

Args ExportArgs(const std::string& out, const StandInCase& c) {
    Args args = {"--out",      out,
                 "--width",    std::to_string(c.width),
                 "--height",   std::to_string(c.height),
                 "--frames",   std::to_string(c.frames),
                 "--fps",      c.fps,
                 "--timecode", "01:00:00:00"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    return args;
}

class StandInEncode : public ::testing::TestWithParam<StandInCase> {
protected:
    void TearDown() override {
        unsetenv("TVX_FFMPEG");
        unsetenv("TVX_STOCK_FFMPEG");
    }

    // Exports through the recording encoder; the raw-frame lines it saw.
    int Export(const std::string& out, bool stock, const std::string& log) {
        setenv("TVX_FFMPEG", test::WriteRecordingEncoder(scratch / "ffmpeg", log).c_str(), 1);
        // The stand-in takes even frames this small, which it leaves to stock ffmpeg otherwise.
        setenv("TVX_STOCK_FFMPEG", stock ? "1" : "0", 1);
        const auto run = RunHost(ExportArgs(out, GetParam()));
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return test::RawVideoLines(log);
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(StandInEncode, IsTheExportStockFfmpegMakes) {
    const std::string ours = scratch / "ours.mov";
    const std::string stock = scratch / "stock.mov";
    EXPECT_EQ(Export(ours, false, scratch / "ours.log"), 0) << "ffmpeg read the raw frames";
    EXPECT_EQ(Export(stock, true, scratch / "stock.log"), 1);

    test::ExpectSameMovie(ours, stock, scratch);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, StandInEncode,
    ::testing::Values(
        StandInCase{"ProRes422HqStereo", {"--codec", "7", "--audio", "2"}},
        // The everyday export at its own size, which ffvantor takes on a machine of several
        // processors. The grain makes every encoded frame differ.
        StandInCase{"ProRes422Hq1080pStereoDetailed",
                    {"--codec", "7", "--audio", "2", "--detail"},
                    1920,
                    1080,
                    4},
        StandInCase{"ProRes422ProxyNoSound", {"--codec", "4", "--audio", "0"}},
        StandInCase{"ProRes4444AlphaDeepStereo",
                    {"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1", "--audio", "2"}},
        // Raw frames of 66 MB: the encoder runs fewer threads than the processors it has (on a
        // machine with more than two), and its packets must still be stock ffmpeg's. The grain
        // makes encoded frames of 17 MB.
        StandInCase{"ProRes4444AlphaDeep4kDetailed",
                    {"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1", "--audio", "2",
                     "--detail"},
                    3840,
                    2160,
                    3},
        StandInCase{"ProRes4444LightOddSize", {"--codec", "11", "--audio", "2"}, 65, 47},
        StandInCase{"ProRes4444XqInterlacedWide",
                    {"--codec", "12", "--field-type", "1", "--par", "4/3", "--audio", "2"}},
        StandInCase{"ProRes422UpperFieldFirst51",
                    {"--codec", "13", "--field-type", "2", "--audio", "6"}},
        StandInCase{"HapStereo", {"--codec", "9", "--audio", "2"}},
        StandInCase{"HapAlpha", {"--codec", "9", "--alpha", "--param", "ADBEOvRenderAlpha=1"}},
        StandInCase{
            "HapQFourChunks",
            {"--codec", "10", "--set", "hapSnappy=1", "--set", "hapChunks=4", "--audio", "2"}},
        StandInCase{"HapUncompressedNoSound",
                    {"--codec", "9", "--set", "hapSnappy=0", "--audio", "0"}},
        // Encoded frames of 4 MB, at a rate of whole frames in 1/30000 s.
        StandInCase{"HapUncompressed4kStereoNtsc",
                    {"--codec", "9", "--set", "hapSnappy=0", "--audio", "2"},
                    3840,
                    2160,
                    3,
                    "30000/1001"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
