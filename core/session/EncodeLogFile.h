#pragma once

// An encode log is known by its opening: the render that writes one beside an output replaces an
// earlier render's log of that name, and never any other file.

#include <string>
#include <string_view>

namespace tvx {

// The first bytes of every encode log: the separator line and the start of the host line.
inline constexpr std::string_view kEncodeLogOpening =
    "\n---------------------------------\n-- Encoding Loop In ";

// True when the file at path is a regular file (not a link, not a folder) that opens as an
// encode log does.
bool IsEncodeLog(const std::string& path);

} // namespace tvx
