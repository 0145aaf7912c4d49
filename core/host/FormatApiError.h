#pragma once

#include <string>
#include <string_view>

// The text a step reports when a system call fails: the call's name (or a short message), the
// error code, the system's message for it and the caller's line number, in four lines:
// "ERROR WAPI    = <name>.\n   error code = <code>.\n   message    = <message>.\n   line = <line>".
// The code is the one the failing call gave (its errno, or the code it returned, as posix_spawn
// and the thread functions do), never whatever errno holds later: a later call may have changed
// it. Code 0 is no system error and gives the step's text (FormatStepError). Empty when the
// system has no message for the code (callers then report nothing).
std::string FormatApiError(std::string_view name, int line, int errorCode);

// The text of a step that failed without a failing system call (a refused write, a wrong sample
// width): the name and the line, with no system error in it:
// "ERROR WAPI    = <name>.\n   line = <line>".
std::string FormatStepError(std::string_view name, int line);
