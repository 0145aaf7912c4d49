// The pixel formats a host may hand the exporter without being asked for them, end to end: each
// frame reaches the encoder in the layout its format's route gives it, every frame in its place.
// (The formats the exporter asks for, "bgra", "bgrx", "yuy2" and "yuy3", are the main job's.)

#include "hostapi/premiere/PixelFormats.h"
#include "tests/shared/EndToEnd.h"

#include <cstdlib>

namespace tvx::test::exporter {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 3;

// How the encoder reads what the host put in memory.
enum class Reading {
    // As the picture it is: planar 4:2:0 YUV goes to the encoder as it stands.
    Picture,
    // Four bytes a pixel, taken from the second byte on as red, green and blue: the layouts the
    // exporter has no conversion of its own for ("vuya", "Vuya").
    FromSecondByte,
    // Four bytes a pixel, taken as they stand as red, green and blue ("Bgra").
    FromFirstByte,
};

struct DeliveredCase {
    const char* name;
    const char* format;
    Reading reading;
};

void PrintTo(const DeliveredCase& c, std::ostream* os) {
    *os << c.name;
}

class DeliveredFormatTest : public ::testing::TestWithParam<DeliveredCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(DeliveredFormatTest, ReachesTheEncoderAsItsRouteSays) {
    const DeliveredCase& c = GetParam();
    const std::string file = scratch / "clip.mov";
    const auto run =
        RunHost({"--out", file, "--codec", "7", "--width", std::to_string(kWidth), "--height",
                 std::to_string(kHeight), "--frames", std::to_string(kFrames), "--audio", "0",
                 "--deliver-format", c.format});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"clip.mov"});
    const auto video = StreamsOfType(Probe(file, scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), std::to_string(kFrames));

    const char code[5] = {c.format[0], c.format[1], c.format[2], c.format[3], 0};
    const testhost::PatternGeometry geometry(kWidth, kHeight);
    for (const int n : {0, kFrames - 1}) {
        const test::DecodedFrame decoded =
            test::DecodeFrame(file, n, kWidth, kHeight, scratch, "bt709");
        ASSERT_TRUE(decoded.Ok()) << "frame " << n;
        const PictureReading picture = test::ReadPicture(decoded);
        // The frame number reads from the band in every layout: its bits are light or dark.
        EXPECT_EQ(picture.frameNumber, std::uint32_t(n));
        if (c.reading == Reading::Picture) {
            EXPECT_EQ(std::string(picture.quadrant, 4), "rgby") << "frame " << n;
            EXPECT_TRUE(picture.cornerWhite) << "frame " << n;
            continue;
        }
        pprohost::SyntheticFrame host(ppro::MemoryFourCC(code), kWidth, kHeight, false, 0);
        host.Draw(std::uint32_t(n));
        const int first = c.reading == Reading::FromSecondByte ? 1 : 0;
        for (const auto& [x, y] : test::FlatPatchCentres(geometry)) {
            const auto* memory = reinterpret_cast<const std::uint8_t*>(host.Pixels()) +
                                 std::size_t(y) * std::size_t(host.RowBytes()) + 4 * std::size_t(x);
            const std::uint8_t* seen = decoded.At(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(int(seen[channel]), int(memory[first + channel]), 4)
                    << "channel " << channel << " at " << x << "," << y << " of frame " << n;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    UnaskedFormats, DeliveredFormatTest,
    ::testing::Values(DeliveredCase{"PackedVuya601", "vuya", Reading::FromSecondByte},
                      DeliveredCase{"PackedVuya709", "Vuya", Reading::FromSecondByte},
                      DeliveredCase{"BgraTopDown", "Bgra", Reading::FromFirstByte},
                      DeliveredCase{"PlanarYuv420", "Yv17", Reading::Picture}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
