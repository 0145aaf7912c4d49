#pragma once

#include <functional>
#include <string>

namespace tvx {

// Opens a folder, file or web address in the user's desktop (the file manager, the default
// browser). Every such request of the product goes through this one function.
//
// The default opener starts "xdg-open" (the first on PATH) with the target as its one argument
// (an argv, never a shell) and standard input from /dev/null, detached: it is not our child, so
// the caller never waits for it and no zombie of it stays behind. Returns whether it could be
// started (false with errno set).
bool OpenWithDesktop(const std::string& target);

using DesktopOpener = std::function<bool(const std::string& target)>;

// Replaces the opener (tests record instead of opening) and returns the previous one; an empty
// function restores the default.
DesktopOpener SetDesktopOpener(DesktopOpener opener);

} // namespace tvx
