#pragma once
// UTF-8 inside, UTF-16 at the host interfaces: the two conversions between them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tvx {

// Invalid input (a stray continuation byte, an unpaired surrogate) becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);

// Reads a terminated UTF-16 text of at most `capacity` units (the terminator may be missing).
std::u16string_view BoundedUtf16(const char16_t* text, size_t capacity);

// Copies `text` into a fixed UTF-16 buffer of `capacity` units, cutting it so the buffer always
// ends in 0 and the rest of the buffer is zero-filled.
void CopyToUtf16Buffer(std::u16string_view text, char16_t* buffer, size_t capacity);

} // namespace tvx
