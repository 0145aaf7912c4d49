#pragma once
// Fixed UTF-16 buffers of the host interfaces: reading a text that may lack its terminator, and
// filling one without overflow.

#include <cstddef>
#include <string_view>

namespace tvx {

// The text in `text`, up to its terminator or `capacity` units, whichever comes first.
std::u16string_view BoundedUtf16(const char16_t* text, size_t capacity);

// Copies `text` into a buffer of `capacity` units, cut so that it always ends in 0 (never
// between the halves of a surrogate pair), the rest of the buffer zero-filled.
void CopyToUtf16Buffer(std::u16string_view text, char16_t* buffer, size_t capacity);

} // namespace tvx
