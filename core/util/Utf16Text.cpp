/*
 * Converts between UTF-8 and UTF-16 with a private decoder and encoder, and bounds the host's
 * fixed UTF-16 buffers when reading and writing them. ToUtf16 decodes each code point and splits
 * those above U+FFFF into surrogate pairs. FromUtf16 joins pairs back and replaces lone halves
 * with U+FFFD.
 */
#include "core/util/Utf16Text.h"

#include <algorithm>
#include <cstdint>

namespace tvx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing `i`; malformed sequences yield U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    // The lead byte is always consumed, so the caller's loop always advances.
    const auto lead = static_cast<std::uint8_t>(s[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // A missing or non-continuation byte ends the sequence: the bytes read so far become one
        // U+FFFD, and the offending byte is left for the next call. Example: E2 82 41 gives U+FFFD
        // then 'A'.
        if (i >= s.size() || (static_cast<std::uint8_t>(s[i]) & 0xC0) != 0x80) {
            return kReplacement;
        }
        cp = (cp << 6) | (static_cast<std::uint8_t>(s[i++]) & 0x3F);
    }
    // Overlong forms, values past U+10FFFF (from leads F5 to F7) and encoded surrogates also
    // become U+FFFD.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kReplacement;
    }
    return cp;
}

void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = DecodeUtf8(utf8, i);
        // Example: U+10437 gives v = 0x0437, so the pair is 0xD801 then 0xDC37.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // Only a high half directly followed by a low half combines. The joined value is at most
        // U+10FFFF, so the encoder never needs a range check.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        EncodeUtf8(cp, out);
    }
    return out;
}

std::u16string_view BoundedUtf16(const char16_t* text, size_t capacity) {
    if (text == nullptr) {
        return {};
    }
    size_t n = 0;
    // Stops at capacity even without a terminator, so a full buffer is never read past its end.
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
    // Never leave half of a surrogate pair at the cut.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) {
        --n;
    }
    std::copy_n(text.data(), n, buffer);
    std::fill(buffer + n, buffer + capacity, u'\0');
}

} // namespace tvx
