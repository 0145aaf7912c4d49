#pragma once

#include <wx/string.h>

namespace tvx {

// A path or value as one argument of an encoder command line (Quote).
wxString QuotedArgument(const wxString& text);

// A free text (a tag, an XMP packet) as one argument: inner double quotes escaped, then quoted
// (QuoteEscaped).
wxString EscapedQuotedArgument(const wxString& text);

} // namespace tvx
