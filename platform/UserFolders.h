#pragma once

#include <string>

namespace tvx {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config when HOME is an absolute path, else an empty text (no per-user folder: callers
// then read and write nothing, never at the file-system root). No trailing separator.
std::string UserConfigFolder();

} // namespace tvx
