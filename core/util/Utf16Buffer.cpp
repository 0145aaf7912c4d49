/*
 * Reads and fills the fixed UTF-16 buffers of the host interfaces, both bounded by capacity.
 */
#include "core/util/Utf16Buffer.h"

#include <algorithm>

namespace tvx {

std::u16string_view BoundedUtf16(const char16_t* text, size_t capacity) {
    if (text == nullptr) {
        return {};
    }
    size_t n = 0;
    while (n < capacity && text[n] != 0) {
        ++n;
    }
    return {text, n};
}

void CopyToUtf16Buffer(std::u16string_view text, char16_t* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    size_t n = std::min(text.size(), capacity - 1);
    // Example: capacity 4 with 'a', 'b' and a surrogate pair gives n = 3, which ends on the high
    // half. n drops to 2, and the buffer holds ab and two zeros.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) {
        --n;
    }
    std::copy_n(text.data(), n, buffer);
    std::fill(buffer + n, buffer + capacity, u'\0');
}

} // namespace tvx
