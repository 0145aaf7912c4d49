#include "core/util/CopyToCharBuffer.h"

#include <algorithm>
#include <cstring>

void CopyToCharBuffer(const wxString& text, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    size_t length = std::min(utf8.length(), size - 1);
    // A host shows the buffer as text: never end it inside a multi-byte character.
    if (length < utf8.length()) {
        while (length > 0 && (static_cast<unsigned char>(utf8.data()[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(buffer, utf8.data(), length);
    std::memset(buffer + length, 0, size - length);
}
