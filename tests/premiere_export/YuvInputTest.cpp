// The host's packed YUV frames ("yuy3") through ProRes, end to end: the picture keeps its colours
// and levels as the same export from RGB frames does, and an odd width keeps every row and frame.

#include "tests/shared/EndToEnd.h"

#include <cstdlib>

namespace tvx::test::exporter {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Frame `n` decoded to RGB as a careful player does: BT.709 video range, exact rounding.
std::string DecodeRgb(const std::string& path, int n, const ScratchFolder& scratch) {
    const std::string raw = scratch / "frame.rgb";
    test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", path, "-vf",
                      "select=eq(n\\," + std::to_string(n) +
                          "),scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_"
                          "chroma_int",
                      "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
    const std::string bytes = ReadFile(raw);
    fs::remove(raw);
    return bytes;
}

// Where the picture is one colour: the centre of each quadrant, the corner square, the band and
// every binary cell.
std::vector<std::pair<int, int>> PatchCentres() {
    const pprohost::PatternGeometry g(kWidth, kHeight);
    std::vector<std::pair<int, int>> points = test::FlatPatchCentres(g);
    points.emplace_back(2, g.band.y + g.band.height / 2);
    for (int bit = 0; bit < pprohost::PatternGeometry::kFrameBits; ++bit) {
        int x = 0, y = 0;
        g.BitCentre(bit, x, y);
        points.emplace_back(x, y);
    }
    return points;
}

class ProResFromYuvTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }

    std::string Export(const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {
            "--out",    scratch / name,          "--codec",  "7", "--width", std::to_string(kWidth),
            "--height", std::to_string(kHeight), "--frames", "2", "--audio", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto run = RunHost(args);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return DecodeRgb(scratch / name, 0, scratch);
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// Video-range YUV from the host is read as video range: white (the corner) stays 255, the band's
// dark grey stays 16 and every colour keeps its contrast, as from the host's RGB frames.
TEST_F(ProResFromYuvTest, HostYuvDecodesToTheColoursOfTheSameExportFromRgb) {
    const std::string fromYuv = Export("yuv.mov", {});
    const std::string fromRgb = Export("rgb.mov", {"--deliver-format", "bgra"});
    const std::size_t size = std::size_t(kWidth) * kHeight * 3;
    ASSERT_EQ(fromYuv.size(), size);
    ASSERT_EQ(fromRgb.size(), size);
    const pprohost::PatternGeometry g(kWidth, kHeight);
    for (const auto& [x, y] : PatchCentres()) {
        const pprohost::Rgba8 drawn = g.PixelAt(x, y, 0, false);
        const int expected[3] = {drawn.r, drawn.g, drawn.b};
        const std::size_t at = 3 * (std::size_t(y) * kWidth + std::size_t(x));
        for (int c = 0; c < 3; ++c) {
            const int yuv = std::uint8_t(fromYuv[at + c]);
            const int rgb = std::uint8_t(fromRgb[at + c]);
            EXPECT_NEAR(yuv, rgb, 3) << "channel " << c << " at " << x << "," << y;
            EXPECT_NEAR(yuv, expected[c], 3) << "channel " << c << " at " << x << "," << y;
        }
    }
}

// An odd width through the packed 4:2:2 layout: every row in its place, every frame there.
TEST(OddWidthYuvTest, ProResAtAnOddWidthKeepsEveryRowAndFrame) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    constexpr int width = 321, height = 240, frames = 24;
    const auto run = RunHost({"--out", scratch / "odd.mov", "--codec", "7", "--frames",
                              std::to_string(frames), "--width", std::to_string(width), "--height",
                              std::to_string(height), "--audio", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto video = StreamsOfType(Probe(scratch / "odd.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("width"), std::to_string(width));
    EXPECT_EQ(video[0].at("nb_frames"), std::to_string(frames));
    for (const int n : {0, frames / 2, frames - 1}) {
        const PictureReading r = ReadFrame(scratch / "odd.mov", n, width, height, scratch);
        EXPECT_EQ(std::string(r.quadrant, 4), "rgby") << "frame " << n << " is sheared";
        EXPECT_TRUE(r.cornerWhite) << "frame " << n;
        EXPECT_EQ(r.frameNumber, std::uint32_t(n));
    }
}

} // namespace
} // namespace tvx::test::exporter
