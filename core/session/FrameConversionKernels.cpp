#include "core/session/FrameConversionKernels.h"

#include <bit>
#include <cstring>

// The encoder input is little-endian ("rgba64le"); the words are stored as the CPU holds them.
static_assert(std::endian::native == std::endian::little);

namespace tvx {
namespace {

// Unaligned loads and stores through memcpy: host rows need not start on an even address, and the
// compiler turns these into plain vector loads.
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, sizeof v);
}

// After Effects' 16-bit range ends at 32768; the encoder's at 65535.
inline uint16_t Deep16ToWord(uint32_t v) {
    return v >= 32768u ? 65535u : uint16_t(v * 2u);
}

// ProRes' colour scale on a 16-bit channel: floor(v * 131072 / 65809) below 32768. The product
// stays below 2^32.
inline uint16_t Deep16ToWordProRes(uint32_t v) {
    return v >= 32768u ? 65535u : uint16_t(v * 131072u / 65809u);
}

inline uint16_t ByteToWord(uint32_t b) {
    return uint16_t(b * 257u);
}

// floor(b * 16842752 / 65809) for every byte, computed as (b * 65519 + 8) >> 8 so that it stays
// in 32-bit lanes and vectorises; the table check below proves the two agree.
inline uint16_t ByteToWordProRes(uint32_t b) {
    return uint16_t((b * 65519u + 8u) >> 8);
}

constexpr bool ProResByteScaleIsExact() {
    for (uint32_t b = 0; b < 256; ++b) {
        if (uint64_t((b * 65519u + 8u) >> 8) != uint64_t(b) * 16842752u / 65809u)
            return false;
    }
    return true;
}
static_assert(ProResByteScaleIsExact());

} // namespace

void ConvertArgb16Row(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 8 * x;
        uint8_t* d = dst + 8 * x;
        Store16(d + 0, Deep16ToWord(Load16(s + 2)));
        Store16(d + 2, Deep16ToWord(Load16(s + 4)));
        Store16(d + 4, Deep16ToWord(Load16(s + 6)));
        Store16(d + 6, Deep16ToWord(Load16(s + 0)));
    }
}

void ConvertArgb16RowProRes(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 8 * x;
        uint8_t* d = dst + 8 * x;
        Store16(d + 0, Deep16ToWordProRes(Load16(s + 2)));
        Store16(d + 2, Deep16ToWordProRes(Load16(s + 4)));
        Store16(d + 4, Deep16ToWordProRes(Load16(s + 6)));
        Store16(d + 6, Deep16ToWord(Load16(s + 0)));
    }
}

void ConvertArgb8Row(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 4 * x;
        uint8_t* d = dst + 8 * x;
        Store16(d + 0, ByteToWord(s[1]));
        Store16(d + 2, ByteToWord(s[2]));
        Store16(d + 4, ByteToWord(s[3]));
        Store16(d + 6, ByteToWord(s[0]));
    }
}

void ConvertArgb8RowProRes(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 4 * x;
        uint8_t* d = dst + 8 * x;
        Store16(d + 0, ByteToWordProRes(s[1]));
        Store16(d + 2, ByteToWordProRes(s[2]));
        Store16(d + 4, ByteToWordProRes(s[3]));
        Store16(d + 6, ByteToWord(s[0]));
    }
}

void ConvertBgra8RowProRes(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 4 * x;
        uint8_t* d = dst + 8 * x;
        Store16(d + 0, ByteToWordProRes(s[2]));
        Store16(d + 2, ByteToWordProRes(s[1]));
        Store16(d + 4, ByteToWordProRes(s[0]));
        Store16(d + 6, ByteToWord(s[3]));
    }
}

} // namespace tvx
