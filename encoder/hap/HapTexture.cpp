#include "encoder/hap/HapTexture.h"

#include "encoder/hap/StbDxt.h"

#include <algorithm>
#include <cstdlib>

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
            CompressDxt5Block(colourTexture, &ycocg.pixels[0][0]);
            CompressRgtc1Block(alphaTexture, alpha);
            colourTexture += kColourBlockBytes;
            alphaTexture += kAlphaBlockBytes;
        }
    }
}

} // namespace tvx::hap
