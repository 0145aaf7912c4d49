#pragma once

#include <string>

namespace tvx {

// The calling thread's last system error code (errno).
int LastSystemErrorCode();

// The system's message for an error code, or an empty text when the system has none for it.
std::string SystemErrorMessage(int code);

} // namespace tvx
