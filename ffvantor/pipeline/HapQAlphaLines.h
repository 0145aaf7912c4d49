#pragma once

// A Hap Q Alpha command line taken apart around the stand-in's own encoder: its first input and
// its video filter chain are read and applied in ffvantor with ffmpeg's libraries, and an ffmpeg
// child, the writer stage, takes the encoded frames in that input's place and writes the output
// with the line's other inputs and every other option.

#include "ffvantor/hap/HapFrame.h"

#include <string>
#include <utility>
#include <vector>

namespace tvx::ffvantor {

// The line's first input: where its frames come from and how to read them.
struct FrameInput {
    std::string format;                                       // -f; empty: found from the data
    std::vector<std::pair<std::string, std::string>> options; // demuxer options, without the dash
    std::string url;                                          // "pipe:0" for "-"
};

struct HapQAlphaLines {
    FrameInput frames;
    std::string filters;                  // the line's video filter chain; empty for none
    std::vector<std::string> writerStage; // ffmpeg's arguments, without the program
    hap::HapQAlphaSettings settings;
};

// False with `error` when the line is not one the stand-in can take apart or its Hap options
// are wrong. `arguments` is the line as stock ffmpeg reads it (encoder name "hap").
bool BuildHapQAlphaLines(const std::vector<std::string>& arguments, HapQAlphaLines& lines,
                         std::string& error);

} // namespace tvx::ffvantor
