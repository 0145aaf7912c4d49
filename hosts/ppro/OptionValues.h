#pragma once
// Reading the values that tvx-ppro-host's options carry, the same for the host's own options
// and the main job's.

#include "hostsdk/premiere/ExporterTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::pprohost {

// The whole of `text` as a decimal integer; false for empty text, other characters or overflow.
bool ParseInt(std::string_view text, ppro::int64& out);

// "NAME=VALUE" with a non-empty NAME appended to `into` as a pair; false for anything else.
bool AddNameValue(const std::string& text, std::vector<std::pair<std::string, std::string>>& into);

} // namespace tvx::pprohost
