#include "core/session/CommandText.h"

#include <charconv>

namespace tvx {

wxString FormatFixed(double value, int decimals) {
    char buffer[400];
    // to_chars with a precision is printf in the "C" locale, without its locale dependence.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc{})
        return wxString();
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

wxString JoinOptions(const std::vector<wxString>& items, const wxString& prefix,
                     const wxString& separator) {
    if (items.empty())
        return wxString();
    wxString joined = prefix;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

} // namespace tvx
