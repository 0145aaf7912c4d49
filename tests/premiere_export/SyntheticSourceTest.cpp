// The test host's frames and audio: the layouts the exporter reads, and a picture that can be
// read back.

#include "testhosts/premiere/SyntheticSource.h"

#include "hostapi/premiere/PixelFormats.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace tvx::pprohost {
namespace {

using namespace ppro;

// Reads one byte by memory row, not picture row, stepping by RowBytes so row padding counts;
// callers flip picture rows themselves for bottom-up layouts.
std::uint8_t At(SyntheticFrame& f, int row, int byte) {
    return reinterpret_cast<std::uint8_t*>(f.Pixels())[std::size_t(row) * f.RowBytes() + byte];
}

TEST(SyntheticFrameTest, BgraRowsAreBottomUpAndPadded) {
    // The arguments after the size ask for alpha and for 12 bytes of padding at the end of each
    // row, so the stride is 64 * 4 + 12 = 268.
    SyntheticFrame f(kPixelFormatBGRA, 64, 32, true, 12);
    f.Draw(0);
    EXPECT_EQ(f.RowBytes(), 64 * 4 + 12);
    PatternGeometry g(64, 32);
    int x = 0, y = 0;
    g.QuadrantCentre(3, x, y); // bottom right
    const Rgba8 c = PatternGeometry::QuadrantColour(3, true);
    // Bottom-up storage: picture row y lives at memory row 31 - y, so the top picture row (y = 0)
    // is the last of the 32 rows in memory.
    const int memoryRow = 31 - y;
    // Within each pixel the bytes run blue, green, red, alpha.
    EXPECT_EQ(At(f, memoryRow, 4 * x + 0), c.b);
    EXPECT_EQ(At(f, memoryRow, 4 * x + 1), c.g);
    EXPECT_EQ(At(f, memoryRow, 4 * x + 2), c.r);
    EXPECT_EQ(At(f, memoryRow, 4 * x + 3), c.a);
    // The corner mark is the picture's top-left: the last row in memory.
    EXPECT_EQ(At(f, 31, 0), 255);
}

TEST(SyntheticFrameTest, BgrxIsOpaqueWhateverTheSource) {
    // Alpha is asked for here, yet every fourth byte must still read 255 on every row.
    SyntheticFrame f(kPixelFormatBGRX, 32, 16, true, 0);
    f.Draw(0);
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(At(f, row, 4 * x + 3), 255);
        }
    }
}

TEST(SyntheticFrameTest, PackedYuvUsesTheMatrixItsCodeNames) {
    SyntheticFrame bt601(kPixelFormatYUY2_601, 64, 32, false, 0);
    SyntheticFrame bt709(kPixelFormatYUY2_709, 64, 32, false, 0);
    bt601.Draw(0);
    bt709.Draw(0);
    // Two bytes per pixel and no padding: 64 * 2 = 128.
    EXPECT_EQ(bt601.RowBytes(), 128);
    // Top-down: row 2 of the top-right quadrant (green).
    const int x = 48;
    // The quadrant's colour as 0..1 values. Video-range luma is 16 + 219 * Y, which gives about
    // 131 with the BT.601 weights and about 149 with the BT.709 ones, so a swapped matrix misses
    // by far more than rounding.
    const double r = 40 / 255.0, g = 200 / 255.0, b = 40 / 255.0;
    const double y601 = 16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b);
    const double y709 = 16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b);
    // In YUY2 every even byte is a luma, so byte 2 * x is pixel x's luma.
    EXPECT_EQ(At(bt601, 2, 2 * x), std::lround(y601));
    EXPECT_EQ(At(bt709, 2, 2 * x), std::lround(y709));
}

TEST(SyntheticFrameTest, PlanarFrameOfOddSizeHasRoundedUpChroma) {
    // 33 x 17 with 3 bytes of row padding: luma rows are 33 + 3 = 36 bytes, and each chroma plane
    // rounds up to 17 columns (20 bytes with padding) and 9 rows.
    SyntheticFrame f(kPixelFormatYUV420Planar, 33, 17, false, 3);
    f.Draw(0);
    EXPECT_EQ(f.RowBytes(), 36);
    EXPECT_EQ(f.PlaneRowBytes(1), 17u + 3u);
    // The planes lie back to back: the U plane starts after 17 luma rows of 36 bytes, and the V
    // plane after 9 chroma rows of 20.
    EXPECT_EQ(f.Plane(1) - f.Plane(0), 36 * 17);
    EXPECT_EQ(f.Plane(2) - f.Plane(1), 20 * 9);
}

TEST(SyntheticFrameTest, LaterFramesRedrawOnlyTheBandAndCarryTheirNumber) {
    SyntheticFrame f(kPixelFormatBGRA, 320, 180, false, 0);
    f.Draw(0);
    // Snapshot of frame 0; with no padding each row is exactly 320 * 4 bytes.
    std::vector<char> first(f.Pixels(), f.Pixels() + std::size_t(f.RowBytes()) * 180);
    f.Draw(0xA5C3);
    PatternGeometry g(320, 180);
    for (int y = 0; y < 180; ++y) {
        // The band is given in picture rows; row 179 - y maps them to the bottom-up memory order.
        const bool inBand = y >= g.band.y && y < g.band.y + g.band.height;
        const int row = 179 - y;
        const bool same = std::memcmp(first.data() + std::size_t(row) * f.RowBytes(),
                                      f.Pixels() + std::size_t(row) * f.RowBytes(),
                                      std::size_t(f.RowBytes())) == 0;
        // Only rows outside the band must be unchanged; rows inside it may differ.
        if (!inBand) {
            ASSERT_TRUE(same) << "row " << y << " outside the band changed";
        }
    }
    std::uint32_t read = 0;
    for (int bit = 0; bit < PatternGeometry::kFrameBits; ++bit) {
        int x = 0, y = 0;
        g.BitCentre(bit, x, y);
        // Each bit cell is read at its centre by its green byte, and above 128 counts as a set
        // bit, so the number drawn must come back whole.
        if (At(f, 179 - y, 4 * x + 1) > 128) {
            read |= 1u << bit;
        }
    }
    EXPECT_EQ(read, 0xA5C3u);
}

TEST(SyntheticFrameTest, WithAlphaThePatchIsTransparent) {
    // Drawn by row classes: the patch's rows must not be copied from rows of the quadrant.
    SyntheticFrame withAlpha(kPixelFormatBGRA, 128, 64, true, 0);
    SyntheticFrame without(kPixelFormatBGRA, 128, 64, false, 0);
    withAlpha.Draw(0);
    without.Draw(0);
    const PatternGeometry g(128, 64);
    const Rect& patch = g.clearPatch;
    // The patch must exist and lie in the right half, so the one-pixel ring checked around it
    // stays inside the top-right quadrant.
    ASSERT_GT(patch.width, 0);
    ASSERT_GE(patch.x, 64) << "in the top-right quadrant";
    for (int y = patch.y - 1; y <= patch.y + patch.height; ++y) {
        const int row = 63 - y;
        for (int x = patch.x - 1; x <= patch.x + patch.width; ++x) {
            const bool inPatch = x >= patch.x && x < patch.x + patch.width && y >= patch.y &&
                                 y < patch.y + patch.height;
            // With alpha, the patch's pixels read 0 and the ring around it 192; without alpha
            // every pixel is opaque and keeps the quadrant's green, patch included.
            EXPECT_EQ(At(withAlpha, row, 4 * x + 3), inPatch ? 0 : 192) << x << "," << y;
            EXPECT_EQ(At(without, row, 4 * x + 3), 255) << x << "," << y;
            EXPECT_EQ(At(without, row, 4 * x + 1), PatternGeometry::QuadrantColour(1, false).g);
        }
    }
}

TEST(SyntheticAudioTest, EveryChannelHasItsOwnSineAndBlocksJoin) {
    // Filling samples 0..99 and 100..199 in two calls must match one call over 0..199, so each
    // sample depends on its absolute index, not on the call.
    std::vector<float> a(100), b(100), whole(200);
    float* one[1] = {a.data()};
    SyntheticAudio::Fill(one, 1, 100, 0, 48000.0);
    float* two[1] = {b.data()};
    SyntheticAudio::Fill(two, 1, 100, 100, 48000.0);
    float* all[1] = {whole.data()};
    SyntheticAudio::Fill(all, 1, 200, 0, 48000.0);
    for (int i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(a[size_t(i)], whole[size_t(i)]);
        ASSERT_FLOAT_EQ(b[size_t(i)], whole[size_t(i) + 100]);
    }
    EXPECT_NE(SyntheticAudio::SineFrequency(0), SyntheticAudio::SineFrequency(1));
    // Sample 12 of channel 0 is a half-amplitude sine at that channel's frequency, its phase taken
    // from the sample index over the 48000 rate.
    EXPECT_NEAR(whole[12], 0.5 * std::sin(2 * M_PI * SyntheticAudio::SineFrequency(0) * 12 / 48000),
                1e-6);
}

} // namespace
} // namespace tvx::pprohost
