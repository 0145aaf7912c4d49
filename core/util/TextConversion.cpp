/*
 * Converts between UTF-8, UTF-16 and wide texts through one private decoder and encoder.
 * DecodeUtf8 checks each sequence and reports a failure through a flag, EncodeUtf8 writes one code
 * point, and Sanitise turns values UTF-8 cannot carry into U+FFFD before encoding. IsValidUtf8 and
 * ToWideString use the flag, while the other conversions ignore it and keep the replacement.
 * NarrowString alone goes through the locale instead.
 */
#include "core/util/TextConversion.h"

#include <cstdint>

// Utf8ToWide and WideToUtf8 store one code point per wchar_t with no surrogate pairs, and this
// check holds that true at build time.
static_assert(sizeof(wchar_t) == 4, "wide texts hold one code point per unit on this system");

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i], advancing i; invalid input yields U+FFFD and skips one byte.
char32_t DecodeUtf8(std::string_view text, size_t& i, bool& valid) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        valid = false;
        ++i;
        return kReplacement;
    }
    // Handles a sequence cut off by the end of the text. Example: the two bytes E2 82 give one
    // U+FFFD for E2 and another for the stray 82.
    if (i + length > text.size()) {
        valid = false;
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            valid = false;
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF
    // and encoded surrogate halves.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        valid = false;
        ++i;
        return kReplacement;
    }
    i += length;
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

char32_t Sanitise(char32_t cp) {
    return (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? kReplacement : cp;
}

} // namespace

std::string NarrowString(const std::wstring& text, const std::locale& locale) {
    if (text.empty())
        return {};
    using Codecvt = std::codecvt<wchar_t, char, std::mbstate_t>;
    if (std::has_facet<Codecvt>(locale) && std::use_facet<Codecvt>(locale).always_noconv()) {
        // A locale that declares no conversion: the wide units are the narrow ones.
        std::string out;
        for (wchar_t c : text)
            out += static_cast<char>(c);
        if (!out.empty())
            return out;
    }
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    std::string out(text.size(), '\0');
    // Each character that ctype cannot narrow becomes '?', one narrow byte per wide unit.
    ctype.narrow(text.data(), text.data() + text.size(), '?', out.data());
    return out;
}

// Checking first makes bad input give an empty text rather than one holding replacement
// characters.
std::wstring ToWideString(const std::string& text) {
    if (!tvx::IsValidUtf8(text))
        return {};
    return tvx::Utf8ToWide(text);
}

namespace tvx {

bool IsValidUtf8(std::string_view text) {
    bool valid = true;
    size_t i = 0;
    // Stops at the first invalid sequence; an empty text counts as valid.
    while (i < text.size() && valid)
        DecodeUtf8(text, i, valid);
    return valid;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    bool valid = true;
    while (i < text.size()) {
        const char32_t cp = DecodeUtf8(text, i, valid);
        // Code points above U+FFFF split into a surrogate pair. Example: U+1F600 gives v = 0xF600,
        // so 0xD83D then 0xDE00.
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

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Only a high half directly followed by a low half combines; any lone half falls to
        // Sanitise and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        EncodeUtf8(Sanitise(cp), out);
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    bool valid = true;
    while (i < text.size())
        out += static_cast<wchar_t>(DecodeUtf8(text, i, valid));
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        EncodeUtf8(Sanitise(static_cast<char32_t>(c)), out);
    return out;
}

} // namespace tvx
