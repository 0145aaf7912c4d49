#pragma once

// Whether a file an encoder says it finished can be played. ffmpeg exits 0 even when it could not
// write the end of a file (a disk that fills as the movie box goes out): a movie without its movie
// box, or an animated GIF without its trailer, is a lost render, whatever the exit status says.

#include <string>

namespace tvx {

// Empty when the file at path is complete for its extension ("mov", "mp4", "gif"; any other
// extension is not checked); otherwise why it is not, in a few words for the user.
std::string UnfinishedOutputReason(const std::string& path, const std::string& extension);

} // namespace tvx
