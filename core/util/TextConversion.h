#pragma once

#include <locale>
#include <string>
#include <string_view>

// Narrows a wide text for display through the locale: characters without a narrow form become
// "?". It loses characters, so it never serves for file paths: paths stay UTF-8 end to end.
std::string NarrowString(const std::wstring& text, const std::locale& locale);

// Widens a UTF-8 text (the system's narrow encoding here); an empty text when it is not UTF-8.
std::wstring ToWideString(const std::string& text);

namespace tvx {

// Conversions between the UTF-8 used inside and the UTF-16 of the host interfaces (and wide
// texts). Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace tvx
