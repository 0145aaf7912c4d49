#pragma once

// Hap textures are made of 4x4 blocks, and ffmpeg's Hap encoder takes only pictures of whole
// blocks. A picture of another size is encoded at the next whole-block size, its last column and
// row repeated into the padding (so the blocks at its edges lose no precision to colours nobody
// sees), while the movie states the picture's own size: Hap decoders read the texture at the
// whole-block size and crop it to the stated one, as the format intends.

#include "ffvantor/pipeline/FrameSource.h"

#include <string>

namespace tvx::ffvantor {

// The side of a texture block, and `size` rounded up to whole blocks.
constexpr int kTextureBlockSide = 4;
constexpr int WholeTextureBlocks(int size) {
    return (size + kTextureBlockSide - 1) / kTextureBlockSide * kTextureBlockSide;
}

// True when a picture of this size must be padded for a block-texture encoder.
constexpr bool NeedsTextureBlockPadding(int width, int height) {
    return width % kTextureBlockSide != 0 || height % kTextureBlockSide != 0;
}

// `frame` (a packed layout of 4-byte pixels, as the Hap encoder reads) copied into a new frame
// of whole blocks, its last column and row repeated; timestamps and properties kept. Null with
// `error` when memory runs out or the layout is not one of 4-byte pixels.
FramePtr PadToWholeTextureBlocks(const AVFrame& frame, std::string& error);

} // namespace tvx::ffvantor
