#include "encoder/hap/HapTexture.h"

#include "encoder/hap/StbDxt.h"

#include <algorithm>
#include <cstdlib>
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
struct YCoCgBlock {
    unsigned char pixels[kBlockPixels][4];
    int scale;
};

YCoCgBlock ToScaledYCoCg(const unsigned char (&rgba)[kBlockPixels][4]) {
    // In integer units: co2 = 2 Co, cg4 = 4 Cg, y4 = 4 Y, so that nothing is rounded yet.
    int co2[kBlockPixels], cg4[kBlockPixels], y4[kBlockPixels];
    int largestCo2 = 0, largestCg4 = 0;
    for (int i = 0; i < kBlockPixels; ++i) {
        const int r = rgba[i][0], g = rgba[i][1], b = rgba[i][2];
        co2[i] = r - b;
        cg4[i] = 2 * g - r - b;
        y4[i] = r + 2 * g + b;
        largestCo2 = std::max(largestCo2, std::abs(co2[i]));
        largestCg4 = std::max(largestCg4, std::abs(cg4[i]));
    }
    // The largest scale whose scaled chroma still fits in -128 .. 127.
    YCoCgBlock block;
    block.scale = 1;
    if (largestCo2 < 128 && largestCg4 < 256)
        block.scale = 2;
    if (largestCo2 < 64 && largestCg4 < 128)
        block.scale = 4;
    const unsigned char scaleByte = static_cast<unsigned char>((block.scale - 1) << 3);
    auto roundedDivide = [](int value, int divisor) {
        return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
    };
    for (int i = 0; i < kBlockPixels; ++i) {
        const int co = roundedDivide(co2[i] * block.scale, 2);
        const int cg = roundedDivide(cg4[i] * block.scale, 4);
        block.pixels[i][0] = static_cast<unsigned char>(std::clamp(co + 128, 0, 255));
        block.pixels[i][1] = static_cast<unsigned char>(std::clamp(cg + 128, 0, 255));
        block.pixels[i][2] = scaleByte;
        block.pixels[i][3] = static_cast<unsigned char>((y4[i] + 2) >> 2);
    }
    return block;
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

bool FlatChroma(const YCoCgBlock& block) {
    for (int i = 1; i < kBlockPixels; ++i) {
        if (block.pixels[i][0] != block.pixels[0][0] || block.pixels[i][1] != block.pixels[0][1])
            return false;
    }
    return true;
}

// A DXT5 block of one chroma: the luma in the alpha part as any block has it, every pixel on the
// colour two thirds of the way from the second end point to the first.
void CompressFlatChromaBlock(unsigned char* dxt5Block, const YCoCgBlock& block) {
    static const FlatColourEndPoints endPoints;
    unsigned char luma[kBlockPixels];
    for (int i = 0; i < kBlockPixels; ++i)
        luma[i] = block.pixels[i][3];
    CompressRgtc1Block(dxt5Block, luma);
    const auto [red0, red1] = endPoints.Red(block.pixels[0][0]);
    const auto [green0, green1] = endPoints.Green(block.pixels[0][1]);
    const int blue = block.scale - 1;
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
    unsigned char rgba[kBlockPixels][4];
    unsigned char alpha[kBlockPixels];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            for (int row = 0; row < kBlockSide; ++row) {
                const int y = std::min(by * kBlockSide + row, image.height - 1);
                const std::uint8_t* line = image.pixels + std::ptrdiff_t(y) * image.rowStride;
                for (int column = 0; column < kBlockSide; ++column) {
                    const int x = std::min(bx * kBlockSide + column, image.width - 1);
                    const std::uint8_t* pixel = line + 4 * static_cast<std::size_t>(x);
                    const int i = row * kBlockSide + column;
                    rgba[i][0] = pixel[red];
                    rgba[i][1] = pixel[1];
                    rgba[i][2] = pixel[blue];
                    rgba[i][3] = pixel[3];
                    alpha[i] = pixel[3];
                }
            }
            const YCoCgBlock ycocg = ToScaledYCoCg(rgba);
            if (FlatChroma(ycocg))
                CompressFlatChromaBlock(colourTexture, ycocg);
            else
                CompressDxt5Block(colourTexture, &ycocg.pixels[0][0]);
            CompressRgtc1Block(alphaTexture, alpha);
            colourTexture += kColourBlockBytes;
            alphaTexture += kAlphaBlockBytes;
        }
    }
}

} // namespace tvx::hap
