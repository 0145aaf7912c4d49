#include "ffvantor/hap/HapTexture.h"

#include "ffvantor/hap/StbDxt.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tvx::hap {
namespace {

constexpr int kBlockPixels = kBlockSide * kBlockSide;

// Scaled YCoCg (van Waveren and Castano): luma goes to the DXT5 alpha part, which keeps 8-bit
// end points; the two chroma differences go to red and green, multiplied by a per-block scale
// of 1, 2 or 4 so that a block of weak chroma uses the full range of the 5- and 6-bit end points.
// The decoder reads the scale from blue as (blue >> 3) + 1 and divides the chroma by it: blue is
// the same in every pixel of a block, and 0, 8 and 24 are exact 5-bit values, so both end points
// carry it unchanged.
//
// In integer units, so that nothing is rounded before the scale is applied: co2 = 2 Co,
// cg4 = 4 Cg, y4 = 4 Y.
struct YCoCg {
    int co2, cg4, y4;
    explicit YCoCg(const unsigned char* rgb)
        : co2(rgb[0] - rgb[2]), cg4(2 * rgb[1] - rgb[0] - rgb[2]),
          y4(rgb[0] + 2 * rgb[1] + rgb[2]) {}
};

// The largest scale whose scaled chroma still fits in -128 .. 127.
int ScaleFor(int largestCo2, int largestCg4) {
    if (largestCo2 < 64 && largestCg4 < 128)
        return 4;
    if (largestCo2 < 128 && largestCg4 < 256)
        return 2;
    return 1;
}

int RoundedDivide(int value, int divisor) {
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}

// A pixel as the DXT5 block holds it: scaled Co, scaled Cg, the scale, Y.
void ToTexel(const YCoCg& c, int scale, unsigned char* texel) {
    texel[0] =
        static_cast<unsigned char>(std::clamp(RoundedDivide(c.co2 * scale, 2) + 128, 0, 255));
    texel[1] =
        static_cast<unsigned char>(std::clamp(RoundedDivide(c.cg4 * scale, 4) + 128, 0, 255));
    texel[2] = static_cast<unsigned char>((scale - 1) << 3);
    texel[3] = static_cast<unsigned char>((c.y4 + 2) >> 2);
}

// End points for blocks of one colour. The DXT texture keeps red as 5 bits and green as 6; a
// decoder widens them to 8 bits and shows a flat colour as two thirds of one end point and one
// third of the other. Some decoders widen with a rounding division (ffmpeg's own does), others
// repeat the top bits (classic texture hardware, and the tables of stb_dxt); the two differ by
// one for a few values. Graphics are full of flat colours (titles, mattes, keyed shapes), so their
// end points are chosen for the rounding decoders, ties going to the repeating ones.
class FlatColourEndPoints {
public:
    FlatColourEndPoints() {
        Fill(5, red_);
        Fill(6, green_);
    }
    // The two end points (first, second) that decode closest to an 8-bit value.
    std::pair<int, int> Red(int value) const { return red_[value]; }
    std::pair<int, int> Green(int value) const { return green_[value]; }

private:
    static int Rounded(int v, int bits) {
        const int top = (1 << bits) - 1;
        const int scaled = v * 255 + (top + 1) / 2;
        return (scaled / (top + 1) + scaled) / (top + 1);
    }
    static int Repeated(int v, int bits) { return v << (8 - bits) | v >> (2 * bits - 8); }

    static void Fill(int bits, std::pair<int, int> (&table)[256]) {
        const int levels = 1 << bits;
        for (int value = 0; value < 256; ++value) {
            int best = 1 << 30;
            for (int first = 0; first < levels; ++first) {
                for (int second = 0; second < levels; ++second) {
                    const int rounded =
                        std::abs((2 * Rounded(first, bits) + Rounded(second, bits)) / 3 - value);
                    const int repeated =
                        std::abs((2 * Repeated(first, bits) + Repeated(second, bits)) / 3 - value);
                    const int cost = rounded * 256 + repeated;
                    if (cost < best) {
                        best = cost;
                        table[value] = {first, second};
                    }
                }
            }
        }
    }

    std::pair<int, int> red_[256];
    std::pair<int, int> green_[256];
};

const FlatColourEndPoints& EndPoints() {
    static const FlatColourEndPoints table;
    return table;
}

bool AllEqual(const unsigned char (&values)[kBlockPixels]) {
    return std::all_of(values + 1, values + kBlockPixels,
                       [&](unsigned char value) { return value == values[0]; });
}

// RGTC1 of one value: both end points hold it, every index picks the first.
void WriteUniformRgtc1(unsigned char* block, unsigned char value) {
    block[0] = block[1] = value;
    std::fill(block + 2, block + 8, 0);
}

// RGTC1; exact and without the fitting a varied block needs when all values are one, as in
// mattes and opaque areas.
void CompressRgtc1(unsigned char* block, const unsigned char (&values)[kBlockPixels]) {
    if (AllEqual(values))
        WriteUniformRgtc1(block, values[0]);
    else
        CompressRgtc1Block(block, values);
}

// The colour part of a DXT5 block of one chroma: every pixel on the colour two thirds of the way
// from the second end point to the first.
void WriteFlatChroma(unsigned char* dxt5Block, const unsigned char* texel) {
    const auto [red0, red1] = EndPoints().Red(texel[0]);
    const auto [green0, green1] = EndPoints().Green(texel[1]);
    const int blue = texel[2] >> 3;
    const unsigned colour0 = unsigned(red0 << 11 | green0 << 5 | blue);
    const unsigned colour1 = unsigned(red1 << 11 | green1 << 5 | blue);
    unsigned char* colour = dxt5Block + 8;
    colour[0] = static_cast<unsigned char>(colour0);
    colour[1] = static_cast<unsigned char>(colour0 >> 8);
    colour[2] = static_cast<unsigned char>(colour1);
    colour[3] = static_cast<unsigned char>(colour1 >> 8);
    // Index 2 of every pixel: two thirds of the first end point, one third of the second.
    std::fill(colour + 4, colour + 8, 0xAA);
}

// A block whose pixels are all one: flat areas of graphics cost next to nothing.
void CompressUniformBlock(const unsigned char* rgba, unsigned char* colourBlock,
                          unsigned char* alphaBlock) {
    const YCoCg c(rgba);
    unsigned char texel[4];
    ToTexel(c, ScaleFor(std::abs(c.co2), std::abs(c.cg4)), texel);
    WriteUniformRgtc1(colourBlock, texel[3]);
    WriteFlatChroma(colourBlock, texel);
    WriteUniformRgtc1(alphaBlock, rgba[3]);
}

void CompressVariedBlock(const unsigned char (&rgba)[kBlockPixels][4], unsigned char* colourBlock,
                         unsigned char* alphaBlock) {
    int largestCo2 = 0, largestCg4 = 0;
    for (int i = 0; i < kBlockPixels; ++i) {
        const YCoCg c(rgba[i]);
        largestCo2 = std::max(largestCo2, std::abs(c.co2));
        largestCg4 = std::max(largestCg4, std::abs(c.cg4));
    }
    const int scale = ScaleFor(largestCo2, largestCg4);
    unsigned char texels[kBlockPixels][4];
    unsigned char luma[kBlockPixels];
    unsigned char alpha[kBlockPixels];
    bool flatChroma = true;
    for (int i = 0; i < kBlockPixels; ++i) {
        ToTexel(YCoCg(rgba[i]), scale, texels[i]);
        luma[i] = texels[i][3];
        alpha[i] = rgba[i][3];
        flatChroma = flatChroma && texels[i][0] == texels[0][0] && texels[i][1] == texels[0][1];
    }
    if (flatChroma) {
        CompressRgtc1(colourBlock, luma);
        WriteFlatChroma(colourBlock, texels[0]);
    } else {
        CompressDxt5Block(colourBlock, &texels[0][0]);
    }
    CompressRgtc1(alphaBlock, alpha);
}

} // namespace

int BlocksAcross(int width) {
    return (width + kBlockSide - 1) / kBlockSide;
}

int BlocksDown(int height) {
    return (height + kBlockSide - 1) / kBlockSide;
}

std::size_t BlockCount(int width, int height) {
    return static_cast<std::size_t>(BlocksAcross(width)) *
           static_cast<std::size_t>(BlocksDown(height));
}

void CompressHapQAlphaTextures(const RgbaImage& image, std::uint8_t* colourTexture,
                               std::uint8_t* alphaTexture) {
    const int red = image.order == ChannelOrder::Rgba ? 0 : 2;
    const int blue = 2 - red;
    const int across = BlocksAcross(image.width);
    const int down = BlocksDown(image.height);
    std::uint32_t block[kBlockPixels];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            // The block's pixels as they are stored; past an edge, the last column and row again.
            const bool inside = (bx + 1) * kBlockSide <= image.width;
            for (int row = 0; row < kBlockSide; ++row) {
                const int y = std::min(by * kBlockSide + row, image.height - 1);
                const std::uint8_t* line = image.pixels + std::ptrdiff_t(y) * image.rowStride;
                if (inside) {
                    std::memcpy(&block[row * kBlockSide], line + 4 * std::size_t(bx) * kBlockSide,
                                4 * kBlockSide);
                    continue;
                }
                for (int column = 0; column < kBlockSide; ++column) {
                    const int x = std::min(bx * kBlockSide + column, image.width - 1);
                    std::memcpy(&block[row * kBlockSide + column], line + 4 * std::size_t(x), 4);
                }
            }
            const bool uniform =
                std::all_of(block + 1, block + kBlockPixels,
                            [&](std::uint32_t pixel) { return pixel == block[0]; });
            unsigned char rgba[kBlockPixels][4];
            for (int i = 0; i < (uniform ? 1 : kBlockPixels); ++i) {
                unsigned char stored[4];
                std::memcpy(stored, &block[i], 4);
                rgba[i][0] = stored[red];
                rgba[i][1] = stored[1];
                rgba[i][2] = stored[blue];
                rgba[i][3] = stored[3];
            }
            if (uniform)
                CompressUniformBlock(rgba[0], colourTexture, alphaTexture);
            else
                CompressVariedBlock(rgba, colourTexture, alphaTexture);
            colourTexture += kColourBlockBytes;
            alphaTexture += kAlphaBlockBytes;
        }
    }
}

} // namespace tvx::hap
