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

// After Effects' 16-bit range ends at 32768; the encoder's at 65535. Written as a shift and a
// sign mask so that it stays in 16-bit lanes: values from 32768 up have the top bit set.
constexpr uint16_t Deep16ToWord(uint16_t v) {
    return uint16_t((v << 1) | uint16_t(int16_t(v) >> 15));
}

// ProRes' colour scale on a 16-bit channel, floor(v * 131072 / 65809) below 32768. No exact form
// fits in 32-bit lanes, and a 64-bit division per channel is slower than a 64 KiB table.
struct DeepProResTable {
    uint16_t words[32768];
};

constexpr DeepProResTable MakeDeepProResTable() {
    DeepProResTable table{};
    for (uint32_t v = 0; v < 32768; ++v)
        table.words[v] = uint16_t(uint64_t(v) * 131072u / 65809u);
    return table;
}

constexpr DeepProResTable kDeepProRes = MakeDeepProResTable();

constexpr uint16_t Deep16ToWordProRes(uint16_t v) {
    return v >= 32768u ? 65535u : kDeepProRes.words[v];
}

// One form for both byte scales: 256 b + keep b - ((scale b + bias) >> 8), every step inside
// 16 bits. keep 1, scale 0, bias 0 gives b * 257; keep 0, scale 17, bias 247 gives ProRes'
// floor(b * 16842752 / 65809), that is b * 257 scaled by 65536 / 65809, as
// 256 b - ceil((17 b - 8) / 256).
constexpr uint16_t ScaleByte(uint16_t b, uint16_t keep, uint16_t scale, uint16_t bias) {
    return uint16_t(uint16_t(b << 8) + uint16_t(b * keep) -
                    uint16_t(uint16_t(b * scale + bias) >> 8));
}

struct ByteScale {
    uint16_t keep, scale, bias;
};
constexpr ByteScale kPlainScale{1, 0, 0};
constexpr ByteScale kProResScale{0, 17, 247};

constexpr bool ByteScalesAreExact() {
    for (uint16_t b = 0; b < 256; ++b) {
        if (ScaleByte(b, kPlainScale.keep, kPlainScale.scale, kPlainScale.bias) != b * 257u ||
            ScaleByte(b, kProResScale.keep, kProResScale.scale, kProResScale.bias) !=
                uint64_t(b) * 16842752u / 65809u)
            return false;
    }
    return true;
}
static_assert(ByteScalesAreExact());

// The scales of the four output channels, in the order red, green, blue, alpha.
struct ByteRowPlan {
    uint16_t keep[4], scale[4], bias[4];
};

// When the compiler sees the constants, it folds the alpha channel's zeros away, the four
// channels stop sharing one shape and the loop falls back to a word at a time (three times
// slower). Reading the plan through a volatile keeps the constants opaque: the loop then runs on
// vectors with one lane of constants per channel.
ByteRowPlan OpaquePlan(const ByteScale& colour, const ByteScale& alpha) {
    volatile uint16_t values[12];
    const ByteScale order[4] = {colour, colour, colour, alpha};
    for (int c = 0; c < 4; ++c) {
        values[c] = order[c].keep;
        values[4 + c] = order[c].scale;
        values[8 + c] = order[c].bias;
    }
    ByteRowPlan plan;
    for (int c = 0; c < 4; ++c) {
        plan.keep[c] = values[c];
        plan.scale[c] = values[4 + c];
        plan.bias[c] = values[8 + c];
    }
    return plan;
}

// red, green, blue, alpha words from the host bytes at offsets r, g, b, a of each pixel.
template <int R, int G, int B, int A>
void ScaleByteRow(const uint8_t* __restrict src, uint8_t* __restrict dst, size_t width,
                  const ByteRowPlan& plan) {
    const ByteRowPlan p = plan;
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 4 * x;
        uint8_t* d = dst + 8 * x;
        Store16(d + 0, ScaleByte(s[R], p.keep[0], p.scale[0], p.bias[0]));
        Store16(d + 2, ScaleByte(s[G], p.keep[1], p.scale[1], p.bias[1]));
        Store16(d + 4, ScaleByte(s[B], p.keep[2], p.scale[2], p.bias[2]));
        Store16(d + 6, ScaleByte(s[A], p.keep[3], p.scale[3], p.bias[3]));
    }
}

static_assert(Deep16ToWord(0) == 0 && Deep16ToWord(16384) == 32768 &&
              Deep16ToWord(32767) == 65534 && Deep16ToWord(32768) == 65535 &&
              Deep16ToWord(65535) == 65535);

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

void ConvertArgb8Row(const uint8_t* src, uint8_t* dst, size_t width) {
    ScaleByteRow<1, 2, 3, 0>(src, dst, width, OpaquePlan(kPlainScale, kPlainScale));
}

void ConvertArgb8RowProRes(const uint8_t* src, uint8_t* dst, size_t width) {
    ScaleByteRow<1, 2, 3, 0>(src, dst, width, OpaquePlan(kProResScale, kPlainScale));
}

void ConvertBgra8RowProRes(const uint8_t* src, uint8_t* dst, size_t width) {
    ScaleByteRow<2, 1, 0, 3>(src, dst, width, OpaquePlan(kProResScale, kPlainScale));
}

} // namespace tvx
