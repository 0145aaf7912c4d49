#include "core/session/CommandQuoting.h"

namespace tvx {
namespace {

// The rules the command line is split by (those of the C runtime): backslashes are literal
// unless they precede a double quote, where 2n backslashes + quote give n backslashes and a
// closing quote, 2n + 1 give n backslashes and a literal quote.
wxString Escaped(const wxString& text) {
    wxString out;
    size_t backslashes = 0;
    for (const auto ch : text) {
        if (ch == '\\') {
            ++backslashes;
            continue;
        }
        if (ch == '"') {
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += ch;
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    return out;
}

} // namespace

wxString QuotedArgument(const wxString& text) { return "\"" + Escaped(text) + "\""; }

wxString EscapedQuotedArgument(const wxString& text) { return "\"" + Escaped(text) + "\""; }

} // namespace tvx
