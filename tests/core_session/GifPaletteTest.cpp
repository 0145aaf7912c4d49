// An animated GIF keeps to the colour count its settings ask for: a frame of thousands of colours
// comes out of the real encoder with no more colours than its palette step allows, frame by frame.

#include "RenderDriver.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 3;

// After Effects 8-bit ARGB: red across, green down, blue by frame; every pixel its own colour.
std::vector<uint8_t> GradientFrame(int frame) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = pixels.data() + (size_t(y) * kWidth + x) * 4;
            p[0] = 255;
            p[1] = uint8_t(x * 4);
            p[2] = uint8_t(y * 5);
            p[3] = uint8_t(40 + frame * 60 + (x + y) % 7);
        }
    }
    return pixels;
}

// The distinct colours of each decoded frame.
std::vector<size_t> ColoursPerFrame(const fs::path& gif) {
    const std::string bytes =
        RunAndRead(std::string(TVX_FFMPEG_PATH) + " -v error -i " + ShellQuoted(gif.string()) +
                   " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t frameBytes = size_t(kWidth) * kHeight * 3;
    std::vector<size_t> counts;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        std::set<uint32_t> colours;
        for (size_t i = at; i < at + frameBytes; i += 3)
            colours.insert(uint32_t(uint8_t(bytes[i])) << 16 |
                           uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]));
        counts.push_back(colours.size());
    }
    return counts;
}

struct PaletteRow {
    const char* name;
    uint64_t colorsStep;
    size_t maxColours; // what the step allows
    size_t minColours; // enough to show the palette, not the picture, was the limit
};

void PrintTo(const PaletteRow& c, std::ostream* os) {
    *os << c.name;
}

class GifPalette : public testing::TestWithParam<PaletteRow> {};

TEST_P(GifPalette, ColoursStayWithinThePaletteOfTheStep) {
    const PaletteRow& row = GetParam();
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    spec.codecKind = 15;
    spec.audio = false;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = kFrames;
    RenderDriver render(spec, folder / "clip.mov");
    render.info->gifColorsStep = row.colorsStep;
    render.info->gifDownscaleStep = 18; // full size: the picture is not resampled
    CompressionSession& session = *render.session;
    ASSERT_FALSE(session.LaunchCodec()) << render.LastError();

    for (int i = 0; i < kFrames; ++i) {
        const std::vector<uint8_t> pixels = GradientFrame(i);
        render.info->frameIs16Bit = false;
        render.info->encoderInput16Bit = false;
        session.UpdatePxConv(kWidth, kHeight, int64_t(kWidth) * 4, pixels.data());
        if (i == 0) {
            ASSERT_FALSE(session.LaunchVideoCompression()) << render.LastError();
        }
        ASSERT_TRUE(session.WriteFrames()) << render.LastError();
    }
    session.EndCompression();
    ASSERT_FALSE(session.HasError()) << render.LastError();

    const std::vector<size_t> counts = ColoursPerFrame(folder / "clip.gif");
    ASSERT_EQ(counts.size(), size_t(kFrames));
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_LE(counts[i], row.maxColours) << "frame " << i;
        EXPECT_GE(counts[i], row.minColours) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, GifPalette,
                         testing::Values(PaletteRow{"FourColours", 0, 4, 2},
                                         PaletteRow{"EightyEightColours", 6, 88, 30},
                                         PaletteRow{"FullPalette", 18, 256, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
