#pragma once

// The options of the custom encoder build that ask for metadata stock ffmpeg cannot write:
// "-vr_video", "-vr_audio" and "-metadata adobe_alpha=...". They are read and checked here, before
// ffmpeg starts, so that a line the encoder cannot honour fails at once and touches no file.

#include "ffvantor/OutputMetadata.h"

#include <string>
#include <vector>

namespace tvx::ffvantor {

struct MetadataArguments {
    std::vector<std::string> arguments; // the command line without the VR options
    std::string outputPath;             // the file to write the metadata into (the last argument)
    OutputMetadata metadata;            // empty: ffmpeg alone does the whole job
    std::vector<std::string> warnings;  // lines for standard error
    std::string error;                  // non-empty: the line is refused, ffmpeg is not started
};

MetadataArguments ReadMetadataArguments(const std::vector<std::string>& arguments);

} // namespace tvx::ffvantor
