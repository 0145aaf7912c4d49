#pragma once

#include <string>
#include <string_view>
#include <wx/string.h>

// Both put the text in double quotes and escape it by the Windows C-runtime rules (a quote as \",
// backslashes before a quote or before the closing quote doubled), so any text, even one holding
// a quote or ending in a backslash, splits back to exactly itself (tvx::SplitCommandLine).
wxString Quote(const wxString& text);
void QuoteEscaped(const wxString& text, wxString& output);

namespace tvx {

// The same quoting on UTF-8 text.
std::string QuoteUtf8(std::string_view text);

} // namespace tvx
