/*
 * Draws the test picture one pixel at a time and the test audio one block at a time.
 * PatternGeometry's constructor derives every region from the frame size once. PixelAt then tests
 * the regions in a fixed order: corner, then the band (binary cells before digits), then the clear
 * patch, then the quadrant, so earlier regions cover later ones. RowClass lets a caller compute
 * one row per class and reuse it, because PixelAt depends on y only through the tests that
 * RowClass encodes. SyntheticAudio::Fill keeps no state: the sample position alone fixes the
 * phase, so blocks of any size join without a seam.
 */
#include "testhosts/common/SyntheticPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tvx::testhost {

namespace {

// Only five digits are drawn, so the shown number is the frame modulo 100000: frame 123456 shows
// 23456.
constexpr int kDigits = 5;

// 3 x 5 glyphs of the decimal digits, one row per entry, bit 2 the left column.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kGlyphs = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

// Clears the lowest bit, rounding a non-negative value down to even: Even(405) is 404.
int Even(int v) {
    return v & ~1;
}

// The grain of a pixel: a hash of its place, the same in every frame.
std::uint32_t Grain(int x, int y) {
    // Mixes only the coordinates and never the frame number, so the grain is identical in every
    // frame and only the band changes from frame to frame.
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Adds the grain's low six bits, shifted to the range -32..31, and clamps the result to 0..255:
// value 200 with grain bits 10 gives 200 + 10 - 32 = 178.
std::uint8_t Stray(std::uint8_t value, std::uint32_t grain) {
    return std::uint8_t(std::clamp(int(value) + int(grain & 63) - 32, 0, 255));
}

} // namespace

// The index is masked to 0..3, so any int picks a colour; without alpha every quadrant is forced
// opaque.
Rgba8 PatternGeometry::QuadrantColour(int quadrant, bool alpha) {
    static constexpr Rgba8 colours[4] = {
        {200, 40, 40, 255}, {40, 200, 40, 192}, {40, 40, 200, 128}, {200, 200, 40, 64}};
    Rgba8 c = colours[quadrant & 3];
    if (!alpha) {
        c.a = 255;
    }
    return c;
}

// For 1920 x 1080: the band starts at row 404 and is 270 rows high, the corner is 240 x 135, and
// the clear patch is 120 x 67 at (1680, 102).
PatternGeometry::PatternGeometry(int w, int h, bool detail) : width(w), height(h), detail(detail) {
    band.x = 0;
    band.width = w;
    band.y = Even(h * 3 / 8);
    band.height = std::max(2, Even(h / 4));
    // For very short frames this clips the band so it ends inside the frame, keeping an even row
    // count; the height may shrink to zero.
    if (band.y + band.height > h) {
        band.height = Even(h - band.y);
    }
    corner = {0, 0, std::max(1, w / 8), std::max(1, h / 8)};
    const int patchWidth = std::max(1, w / 16);
    const int patchHeight = std::max(1, h / 16);
    clearPatch = {w - 2 * patchWidth, std::max(0, h / 8 - patchHeight / 2), patchWidth,
                  patchHeight};
    // The cells fill the band's lower half, leaving a margin of w/16 on each side; for 1920 x 1080
    // each of the 16 cells is 105 x 102, starting at (120, 539).
    cellsLeft_ = w / 16;
    cellWidth_ = std::max(1, (w - 2 * cellsLeft_) / kFrameBits);
    cellsTop_ = band.y + band.height / 2;
    cellHeight_ = std::max(1, band.height / 2 - band.height / 8);
    // Five glyph rows of digitScale_ pixels fit in the band's upper half with a margin: a 270-row
    // band gives a scale of 22, with the glyphs starting at row 416.
    digitScale_ = std::max(1, (band.height / 2 - 2) / 6);
    digitsTop_ = band.y + std::max(1, (band.height / 2 - 5 * digitScale_) / 2);
    // Each digit takes four scaled columns (three of glyph, one gap), and the five digits are
    // centred: at 1920 wide they start at x = 740.
    digitsLeft_ = std::max(0, w / 2 - (kDigits * 4 * digitScale_) / 2);
}

void PatternGeometry::BitCentre(int bit, int& x, int& y) const {
    x = cellsLeft_ + bit * cellWidth_ + cellWidth_ / 2;
    y = cellsTop_ + cellHeight_ / 2;
}

// Bit 0 of the quadrant means right and bit 1 means below. Upper centres lie midway above the band
// and lower ones midway between the band and the bottom. Left centres are pushed right of the
// corner square: quadrant 0 of 1920 x 1080 is at (600, 202).
void PatternGeometry::QuadrantCentre(int quadrant, int& x, int& y) const {
    x = (quadrant & 1) ? width * 3 / 4 : width / 4;
    y = (quadrant & 2) ? (band.y + band.height + height) / 2 : band.y / 2;
    if (!(quadrant & 1)) {
        x = std::max(x, corner.width + (width / 2 - corner.width) / 2);
    }
}

Rgba8 PatternGeometry::PixelAt(int x, int y, std::uint32_t frame, bool alpha) const {
    if (x < corner.width && y < corner.height) {
        return kCornerColour;
    }
    if (y >= band.y && y < band.y + band.height) {
        if (y >= cellsTop_ && y < cellsTop_ + cellHeight_ && x >= cellsLeft_ &&
            x < cellsLeft_ + kFrameBits * cellWidth_) {
            // The cell index is the bit shown, so frame 5 lights cells 0 and 2.
            const int bit = (x - cellsLeft_) / cellWidth_;
            return ((frame >> bit) & 1) ? kBitOn : kBitOff;
        }
        const int dx = x - digitsLeft_;
        const int dy = y - digitsTop_;
        if (dx >= 0 && dy >= 0 && dx < kDigits * 4 * digitScale_ && dy < 5 * digitScale_) {
            // dx splits into a digit of 4 * scale pixels and a scaled column inside it; column 3
            // is the gap between digits and stays off.
            const int digit = dx / (4 * digitScale_);
            const int column = (dx / digitScale_) % 4;
            const int row = dy / digitScale_;
            if (column < 3) {
                std::uint32_t value = frame;
                // Divides away the digits to the right of this one: for frame 12345 the leftmost
                // digit divides four times, leaving 1.
                for (int i = kDigits - 1; i > digit; --i) {
                    value /= 10;
                }
                // Shifting by 2 - column puts column 0 on bit 2, the glyph's left column.
                if ((kGlyphs[value % 10][size_t(row)] >> (2 - column)) & 1) {
                    return kBitOn;
                }
            }
        }
        return kBitOff;
    }
    const int quadrant = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
    // The clear patch is tested only with alpha; without alpha it takes the quadrant's colour and
    // grain like its neighbours.
    if (alpha && x >= clearPatch.x && x < clearPatch.x + clearPatch.width && y >= clearPatch.y &&
        y < clearPatch.y + clearPatch.height) {
        return {0, 0, 0, 0};
    }
    Rgba8 c = QuadrantColour(quadrant, alpha);
    // Each channel draws on a different byte of the same grain, so the channels stray
    // independently; alpha keeps the quadrant's opacity.
    if (detail) {
        const std::uint32_t grain = Grain(x, y);
        c = {Stray(c.r, grain), Stray(c.g, grain >> 8), Stray(c.b, grain >> 16), c.a};
    }
    return c;
}

// With detail, each row gets a distinct negative class. Otherwise the corner, band and cell flags
// and glyphRow + 1 (0..5, below 8) are packed with the half and patch bits into one number. Two
// rows therefore share a class only when every test PixelAt makes on y agrees.
int PatternGeometry::RowClass(int y) const {
    if (detail) {
        return -1 - y; // every row its own grain
    }
    // Everything PixelAt reads of y: the corner's rows, the band, the cells' rows, the glyph row,
    // the lower half and the clear patch's rows.
    const bool inBand = y >= band.y && y < band.y + band.height;
    const bool inCells = inBand && y >= cellsTop_ && y < cellsTop_ + cellHeight_;
    const int dy = y - digitsTop_;
    const int glyphRow = inBand && dy >= 0 && dy < 5 * digitScale_ ? dy / digitScale_ : -1;
    const int upper =
        ((int(y < corner.height) * 2 + int(inBand)) * 2 + int(inCells)) * 8 + glyphRow + 1;
    const bool inPatch = y >= clearPatch.y && y < clearPatch.y + clearPatch.height;
    return (upper * 2 + int(y >= height / 2)) * 2 + int(inPatch);
}

// Channels with a null pointer are skipped and left unwritten; channel 0 is 440 Hz and each later
// channel is 220 Hz higher.
void SyntheticAudio::Fill(float* const* channels, int channelCount, std::uint32_t frames,
                          std::int64_t position, double sampleRate) {
    for (int c = 0; c < channelCount; ++c) {
        if (channels[c] == nullptr) {
            continue;
        }
        // At 48000 Hz, channel 0 advances 440/48000 of a cycle per sample, so sample 48000 ends
        // exactly at cycle 440 with phase 0.
        const double cyclesPerSample = SineFrequency(c) / sampleRate;
        for (std::uint32_t i = 0; i < frames; ++i) {
            // The phase is reduced before the sine so long sequences keep their precision.
            const double cycles = std::fmod(cyclesPerSample * double(position + i), 1.0);
            channels[c][i] = float(kAmplitude * std::sin(2.0 * std::numbers::pi * cycles));
        }
    }
}

} // namespace tvx::testhost
