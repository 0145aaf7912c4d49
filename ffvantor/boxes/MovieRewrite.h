#pragma once

// Writes the encoder's own metadata into a finished .mov or .mp4, whatever wrote the file.
//
// A movie box at the end of the file is rewritten in place: the new one is appended, and only
// once it is on the disk does the old one become a 'free' box (four bytes), so at every moment the
// file is a whole movie. A movie box in front of the media (fast start) stays in front: the file
// is written anew beside the output, with every chunk offset moved by what the movie box grew,
// and renamed over it. A failure or a stop leaves the file as it was.

#include "ffvantor/OutputMetadata.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx::boxes {

enum class RewriteOutcome { Written, Stopped, Failed };

struct RewriteResult {
    RewriteOutcome outcome = RewriteOutcome::Failed;
    std::string error; // why it failed
    std::vector<std::string> warnings;
};

// Asked now and then during a long rewrite; true makes it stop and undo what it did.
using StopRequested = std::function<bool()>;

RewriteResult WriteOutputMetadata(const std::string& path, const ffvantor::OutputMetadata& metadata,
                                  const StopRequested& stopRequested = {});

// Whether the regular file at path holds a finished movie: its top-level boxes fill it exactly and
// one of them is the movie box. A writer killed before its trailer leaves no movie box, or one cut
// short.
bool HoldsFinishedMovie(const std::string& path);

} // namespace tvx::boxes
