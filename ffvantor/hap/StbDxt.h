#pragma once

// The block compressors of stb_dxt (Debian's libstb-dev), built once in StbDxt.cpp.

namespace tvx::hap {

// 16 RGBA pixels (64 bytes) into one 16-byte DXT5 block: an alpha part, then a colour part.
void CompressDxt5Block(unsigned char* block, const unsigned char* rgba);
// 16 single-channel values into one 8-byte RGTC1 (BC4) block.
void CompressRgtc1Block(unsigned char* block, const unsigned char* values);

} // namespace tvx::hap
