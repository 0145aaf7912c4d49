/*
 * Reads option values as whole-text decimal integers and as NAME=VALUE pairs.
 */
#include "hosts/ppro/OptionValues.h"

#include <charconv>

namespace tvx::pprohost {

bool ParseInt(std::string_view text, ppro::int64& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // "12x" stops at 'x', so p misses end and the text is refused.
    return !text.empty() && ec == std::errc() && p == end;
}

bool AddNameValue(const std::string& text, std::vector<std::pair<std::string, std::string>>& into) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    // Splits at the first '=': "A=b=c" gives ("A", "b=c").
    into.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    return true;
}

} // namespace tvx::pprohost
