#pragma once

// Row kernels of the frame conversions that fill the conversion buffer. Each turns `width` host
// pixels at `src` into `width` encoder pixels at `dst`: 16-bit little-endian words in the order
// red, green, blue, alpha ("rgba64le"). Neither pointer needs any alignment.

#include <cstddef>
#include <cstdint>

namespace tvx {

// 16-bit ARGB, channels 0..32768: 32768 and above become 65535, the rest doubles.
void ConvertArgb16Row(const uint8_t* src, uint8_t* dst, size_t width);
// As above; red, green and blue below 32768 become floor(v * 131072 / 65809).
void ConvertArgb16RowProRes(const uint8_t* src, uint8_t* dst, size_t width);
// 8-bit ARGB: every byte times 257.
void ConvertArgb8Row(const uint8_t* src, uint8_t* dst, size_t width);
// 8-bit ARGB: red, green and blue floor(b * 16842752 / 65809), alpha b * 257.
void ConvertArgb8RowProRes(const uint8_t* src, uint8_t* dst, size_t width);
// 8-bit BGRA: red, green and blue floor(b * 16842752 / 65809), alpha b * 257.
void ConvertBgra8RowProRes(const uint8_t* src, uint8_t* dst, size_t width);

} // namespace tvx
