#pragma once

// Hap Q Alpha, which stock ffmpeg cannot encode: ffvantor reads the line's frames and applies its
// video filters with ffmpeg's libraries, encodes the frames itself on every core, and an ffmpeg
// child writes them into the output with the line's other inputs and options. The exit status is
// the failing stage's; when anything fails, or ffvantor is stopped, the child is killed before it
// finishes the output, so a failed run never leaves a file that passes for complete.

#include "ffvantor/StopSignals.h"

#include <optional>
#include <string>
#include <vector>

namespace tvx::ffvantor {

// Runs the line (as stock ffmpeg reads it) with `ffmpeg` as the writer stage; `report` is the
// FFREPORT setting that stage gets, if any. A stop signal while it runs ends ffvantor by that
// signal once the writer stage is dead; one that comes after it stays in `signals`. Returns
// ffvantor's exit status.
int RunHapQAlphaPipeline(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                         const std::optional<std::string>& report, StopSignals& signals);

} // namespace tvx::ffvantor
