#include "ffvantor/hap/StbDxt.h"

#include <cstring> // the library's implementation calls memcpy without including it

// The library ships as one header; its implementation lives in this file only, kept static so
// that no other copy can clash with it. Its BC5 compressor is not used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#pragma GCC diagnostic pop

namespace tvx::hap {

void CompressDxt5Block(unsigned char* block, const unsigned char* rgba) {
    stb_compress_dxt_block(block, rgba, 1, STB_DXT_NORMAL);
}

void CompressRgtc1Block(unsigned char* block, const unsigned char* values) {
    stb_compress_bc4_block(block, values);
}

} // namespace tvx::hap
