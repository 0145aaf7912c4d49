#pragma once

#include <string>
#include <string_view>

// The text a step reports when a system call fails: the call's name (or a short message), the
// error code, the system's message for it and the caller's line number, in four lines:
// "ERROR WAPI    = <name>.\n   error code = <code>.\n   message    = <message>.\n   line = <line>".
// Empty when the system has no message for the code (callers then report nothing).
// The first form reads the calling thread's errno; the second takes a code that a call returned
// instead of setting errno (posix_spawn, pthread functions).
std::string FormatApiError(std::string_view name, int line);
std::string FormatApiError(std::string_view name, int line, int errorCode);
