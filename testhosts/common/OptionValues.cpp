/*
 * Parses option text into integers, bounded integers, reals, fractions and name-value pairs, each
 * requiring the whole text to match.
 */
#include "testhosts/common/OptionValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tvx::testhost {

bool ParseInt(std::string_view text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but no '+' or blanks; values beyond int64 fail.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end;
}

bool ParseIntInRange(std::string_view text, int& out, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (!ParseInt(text, v) || v < lo || v > hi) {
        return false;
    }
    out = int(v);
    return true;
}

bool ParseReal(const std::string& text, double& out) {
    char* end = nullptr;
    // strtod skips leading blanks, so " 2.5" is accepted.
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

bool ParseFraction(std::string_view text, std::int64_t& num, std::int64_t& den) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        den = 1;
        return ParseInt(text, num);
    }
    // Split at the first '/', so "30000/1001" gives 30000 over 1001 while "1/2/3" fails.
    return ParseInt(text.substr(0, slash), num) && ParseInt(text.substr(slash + 1), den);
}

bool AddNameValue(const std::string& text, std::vector<std::pair<std::string, std::string>>& into) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    // Split at the first '=', so "a=b=c" adds ("a", "b=c"); an empty value is kept.
    into.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    return true;
}

} // namespace tvx::testhost
