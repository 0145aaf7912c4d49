#pragma once

#include <string>

namespace tvx {

// The system's message for an error code, or an empty text when the system has none for it.
// Safe on any thread.
std::string SystemErrorMessage(int code);

// The text a user reads for an error code: the system's message, or "Unknown error <code>" when
// the system has none. Safe on any thread.
std::string SystemErrorText(int code);

} // namespace tvx
