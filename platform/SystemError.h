#pragma once

#include <string>

namespace tvx {

// The system's message for an error code, or an empty text when the system has none for it.
std::string SystemErrorMessage(int code);

} // namespace tvx
