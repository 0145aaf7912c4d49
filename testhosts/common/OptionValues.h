#pragma once
// Reading the values that the test hosts' options carry, the same for the hosts' own options
// and their jobs'.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::testhost {

// The whole of `text` as a decimal integer; false for empty text, other characters or overflow.
bool ParseInt(std::string_view text, std::int64_t& out);

// The same, only when it lies in [lo, hi] (which lie within int's range).
bool ParseIntInRange(std::string_view text, int& out, std::int64_t lo, std::int64_t hi);

// The whole of `text` as a finite real number; false for empty text or anything after it.
bool ParseReal(const std::string& text, double& out);

// "N" or "N/D" (den 1 for "N"); false when either part is not an integer.
bool ParseFraction(std::string_view text, std::int64_t& num, std::int64_t& den);

// "NAME=VALUE" with a non-empty NAME appended to `into` as a pair; false for anything else.
bool AddNameValue(const std::string& text, std::vector<std::pair<std::string, std::string>>& into);

} // namespace tvx::testhost
