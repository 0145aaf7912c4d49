#pragma once

#include <string>
#include <string_view>

namespace tvx {

// The first executable file called name in a folder of PATH, as an absolute path; empty when
// there is none. Only absolute PATH folders count: an empty entry or a relative one would mean
// the current folder, and nothing is ever run from there.
std::string FindExecutableOnPath(std::string_view name);

// Whether path names a regular file (following links).
bool IsRegularFile(const std::string& path);

} // namespace tvx
