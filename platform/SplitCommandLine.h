#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// Splits a command-line text into argv by the Windows C-runtime rules: blanks and tabs separate
// words outside double quotes; 2n backslashes before a quote give n backslashes and the quote
// opens or closes a quoted part; 2n+1 backslashes before a quote give n backslashes and a literal
// quote; backslashes before anything else stay as they are; inside a quoted part "" gives one
// literal quote. The first word follows the same rules as the others (unlike the C runtime's
// program-name rule), so an encoder folder holding a quote still starts the right program.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

} // namespace tvx
