#pragma once

// What ffvantor does with ffmpeg's encoding libraries (libavcodec, libavformat, libavfilter and
// everything they link), built as a module of its own beside the executable and loaded only for
// a line that ffvantor encodes itself. Loading those libraries costs a process about as long as
// ffmpeg's own start; every encoder start that hands its line to ffmpeg as it is (the encoder
// probe, the sound pass, most video lines) would otherwise pay it once more before ffmpeg does.
// Built with ffvantor from the same sources, so the two share their C++ types.

#include "ffvantor/StopSignals.h"
#include "ffvantor/pipeline/RawEncodeLines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx::ffvantor {

// How a raw-frame line's own encoding ended.
struct RawEncodeOutcome {
    int status = 0; // ffvantor's exit status, unless the line is handed back
    // Set when the input ended before its first whole frame: nothing was started or written, and
    // the line goes to stock ffmpeg with these bytes (less than a frame) as its input, so that the
    // answer to an empty input is stock ffmpeg's own on every path.
    std::optional<std::string> handedBack;
};

struct EncodingStages {
    // RunHapQAlphaPipeline (HapQAlphaPipeline.h).
    int (*runHapQAlpha)(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                        const std::optional<std::string>& report, StopSignals& signals);
    // EncoderTakesLines and RunRawEncodePipeline (RawEncodePipeline.h).
    bool (*encoderTakes)(const RawEncodeLines& lines);
    RawEncodeOutcome (*runRawEncode)(const std::string& ffmpeg, const RawEncodeLines& lines,
                                     const std::optional<std::string>& report,
                                     StopSignals& signals);
};

// The module's file name, in ffvantor's own folder, and the function that hands out its stages.
inline constexpr const char* kEncodingStagesFile = "ffvantor-stages.so";
inline constexpr const char* kEncodingStagesEntry = "tvx_ffvantor_encoding_stages";
using EncodingStagesEntry = const EncodingStages* (*)();

// The layout of EncodingStages and of the types it passes, as this build knows it. ffvantor asks
// the module for its number before it takes the stages: a module left beside a newer ffvantor
// (an update that replaced one file of the two) would otherwise be called through a table it was
// not built for. Raise it with every change to EncodingStages, StopSignals, RawEncodeLines or
// RawEncodeOutcome.
inline constexpr std::uint32_t kEncodingStagesVersion = 3;
inline constexpr const char* kEncodingStagesVersionEntry = "tvx_ffvantor_encoding_stages_version";
using EncodingStagesVersionEntry = std::uint32_t (*)();

} // namespace tvx::ffvantor
