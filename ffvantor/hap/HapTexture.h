#pragma once

// The two textures of a Hap Q Alpha frame: the colours as scaled YCoCg in DXT5 blocks and the
// alpha as RGTC1 (BC4) blocks, both laid out block by block, left to right, top to bottom.

#include <cstddef>
#include <cstdint>

namespace tvx::hap {

// Where red and blue sit in a pixel's four bytes (green and alpha are always second and last).
enum class ChannelOrder { Rgba, Bgra };

// Straight-alpha pixels, four bytes each; rowStride bytes from the start of one row to the
// next, negative for a picture stored bottom up.
struct RgbaImage {
    const std::uint8_t* pixels = nullptr; // the top row
    int width = 0;
    int height = 0;
    std::ptrdiff_t rowStride = 0;
    ChannelOrder order = ChannelOrder::Rgba;
};

constexpr int kBlockSide = 4;
constexpr std::size_t kColourBlockBytes = 16; // DXT5
constexpr std::size_t kAlphaBlockBytes = 8;   // RGTC1

// Blocks across and down: a size that is not a multiple of 4 is rounded up, as Hap textures are.
int BlocksAcross(int width);
int BlocksDown(int height);
std::size_t BlockCount(int width, int height);

// Fills colourTexture (BlockCount x 16 bytes) and alphaTexture (BlockCount x 8 bytes). Blocks
// past the right or bottom edge repeat the last column or row, so that padding costs no colour
// precision in the blocks that hold the edge.
void CompressHapQAlphaTextures(const RgbaImage& image, std::uint8_t* colourTexture,
                               std::uint8_t* alphaTexture);

} // namespace tvx::hap
