#pragma once
// The host's pixel formats, four-character codes as they lie in memory (first letter in the
// lowest byte). Memory layouts beyond the codes are ours: the BGRA family is 8 bits a channel,
// B G R A in that order, rows bottom-up; the packed 4:2:2 formats are Y0 U Y1 V; "Yv17" is planar
// 4:2:0 with U before V.

#include "hostapi/premiere/ExporterTypes.h"

namespace ppro {

constexpr uint32 MemoryFourCC(const char (&code)[5]) {
    return uint32(std::uint8_t(code[0])) | (uint32(std::uint8_t(code[1])) << 8) |
           (uint32(std::uint8_t(code[2])) << 16) | (uint32(std::uint8_t(code[3])) << 24);
}

constexpr uint32 kPixelFormatBGRA = MemoryFourCC("bgra");
constexpr uint32 kPixelFormatBGRX = MemoryFourCC("bgrx");
constexpr uint32 kPixelFormatYUY2_601 = MemoryFourCC("yuy2");
constexpr uint32 kPixelFormatYUY2_709 = MemoryFourCC("yuy3");
constexpr uint32 kPixelFormatVUYA_601 = MemoryFourCC("vuya");
constexpr uint32 kPixelFormatVUYA_709 = MemoryFourCC("Vuya");
constexpr uint32 kPixelFormatBGRA_Linear = MemoryFourCC("Bgra");
constexpr uint32 kPixelFormatYUV420Planar = MemoryFourCC("Yv17");

static_assert(kPixelFormatBGRA == 0x61726762u && kPixelFormatBGRX == 0x78726762u &&
              kPixelFormatYUY2_601 == 0x32797579u && kPixelFormatYUY2_709 == 0x33797579u &&
              kPixelFormatVUYA_601 == 0x61797576u && kPixelFormatVUYA_709 == 0x61797556u &&
              kPixelFormatBGRA_Linear == 0x61726742u && kPixelFormatYUV420Planar == 0x37317659u);

} // namespace ppro
