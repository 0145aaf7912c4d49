#pragma once

// A libav failure as ffvantor reports it: what could not be done, then the library's own words
// for the error code.

#include <string>

namespace tvx::ffvantor {

std::string AvError(const std::string& what, int code);

} // namespace tvx::ffvantor
