#pragma once

// Changes to a movie box ('moov') held in memory: the encoder's metadata written into its
// tracks and user data, and the chunk offsets moved when the movie box changes size in front
// of the media.

#include "ffvantor/OutputMetadata.h"
#include "ffvantor/boxes/Box.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::boxes {

// Writes `metadata` into `moov` (not opened yet, or opened by an earlier call). Boxes of the
// kinds written that are already there are replaced, in every track, so the movie ends with one
// set. quickTimeBrand: the file type box names QuickTime (or there is none).
bool ApplyOutputMetadata(Box& moov, const ffvantor::OutputMetadata& metadata, bool quickTimeBrand,
                         std::vector<std::string>& warnings, std::string& error);

// The movie box was [oldStart, oldEnd) in the file; written back at oldStart with its new size,
// everything behind it moves by the difference, and so must the chunk offsets pointing there.
// A 32-bit table that would overflow becomes a 64-bit one ('stco' to 'co64'), which again
// changes the size, until nothing overflows.
bool MoveChunkOffsets(Box& moov, std::uint64_t oldStart, std::uint64_t oldEnd, std::string& error);

} // namespace tvx::boxes
