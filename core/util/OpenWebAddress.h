#pragma once

#include <string>
#include <string_view>

// Whether the default browser may be handed this address: http and https with "//" after the
// scheme, and mailto (schemes in any case). Anything else (file:, custom schemes that start
// programs, text without a scheme) is not a web address for us.
bool IsBrowserAddress(std::string_view address);

// Opens a web address in the user's default browser through the desktop opener; any other
// address is dropped and the drop logged (debug level of the toolkit log). Returns whether the
// address went out.
bool OpenWebAddress(const std::string& address);
