#pragma once

// A line whose raw frames come through standard input, encoded in ffvantor: a reader thread takes
// the frames into a few buffers that go round, ffmpeg's own libraries filter and encode them as
// ffmpeg would for the same line, and an ffmpeg child writes the output from the encoded frames
// with the line's other inputs and options. The exit status is the failing stage's; when anything
// fails, or ffvantor is stopped, the child is killed before it finishes the output.

#include "ffvantor/StopSignals.h"
#include "ffvantor/pipeline/EncodingStages.h"
#include "ffvantor/pipeline/RawEncodeLines.h"

#include <optional>
#include <string>
#include <vector>

namespace tvx::ffvantor {

// True when the lines' encoder takes their pixel format and every encoder option (stock ffmpeg
// encodes any line that fails this as it is).
bool EncoderTakesLines(const RawEncodeLines& lines);

// Runs the line with `ffmpeg` as the writer stage; `report` is the FFREPORT setting that stage
// gets, if any. A stop signal while it runs ends ffvantor by that signal once the writer stage is
// dead; one that comes after it stays in `signals`. Returns ffvantor's exit status, or hands the
// line back when its input ended before a whole frame.
RawEncodeOutcome RunRawEncodePipeline(const std::string& ffmpeg, const RawEncodeLines& lines,
                                      const std::optional<std::string>& report,
                                      StopSignals& signals);

} // namespace tvx::ffvantor
