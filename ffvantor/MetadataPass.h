#pragma once

// The encoder's own pass over an output that ffmpeg (or any other stage) finished: the metadata
// stock ffmpeg cannot write goes in afterwards. Exit statuses follow ffmpeg's: the child's own,
// 128 + the signal when one ended it or stopped us.

#include "ffvantor/OutputMetadata.h"
#include "ffvantor/StopSignals.h"

#include <string>
#include <vector>

namespace tvx::ffvantor {

// Writes `metadata` into the finished file at outputPath, saying on standard error what went
// wrong. 0 when written; 1 when it could not be (the file stays as it was); 128 + the signal when
// a stop signal came first.
int RunMetadataPass(const std::string& outputPath, const OutputMetadata& metadata,
                    StopSignals& signals);

// A stop signal came once the output at outputPath was finished, before `metadata` (which may be
// empty) went in: says so, the file being complete, and gives the status to end with.
int StoppedAfterOutput(int signal, const std::string& outputPath, const OutputMetadata& metadata);

// Runs `command` (the ffmpeg path first) as a supervised child, with `input` (unless -1) as its
// standard input; when it succeeds and no stop signal came, the metadata pass follows. Nothing is
// written after a failure. A stop while ffmpeg runs kills it before it finishes the output, says
// so and ends ffvantor by that signal, as ffvantor's own encoding does; a stop once ffmpeg has
// finished the output leaves the file as it was encoded, with 128 + the signal.
int RunWithMetadataPass(const std::vector<std::string>& command, const std::string& outputPath,
                        const OutputMetadata& metadata, StopSignals& signals, int input = -1);

} // namespace tvx::ffvantor
