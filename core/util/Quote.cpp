/*
 * Quote and QuoteEscaped both go through QuoteUtf8 on the UTF-8 form, so wide and narrow results
 * escape alike.
 */
#include "core/util/Quote.h"

wxString Quote(const wxString& text) {
    return wxString::FromUTF8(tvx::QuoteUtf8(text.utf8_string()));
}

void QuoteEscaped(const wxString& text, wxString& output) {
    output = Quote(text);
}

namespace tvx {

std::string QuoteUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        size_t backslashes = 0;
        while (i < text.size() && text[i] == '\\') {
            ++backslashes;
            ++i;
        }
        if (i == text.size()) {
            // The closing quote follows: double them so none escapes it.
            out.append(backslashes * 2, '\\');
            break;
        }
        if (text[i] == '"') {
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += text[i];
        }
        ++i;
    }
    out += '"';
    return out;
}

} // namespace tvx
