#pragma once

// A line whose frames arrive raw through standard input and whose video stock ffmpeg encodes with
// one of the encoders below, taken apart so that ffvantor reads, filters and encodes the video
// itself with ffmpeg's libraries, as ffmpeg would with the same line, and an ffmpeg child (the
// writer stage) takes the encoded frames in place of the raw ones and writes the output with the
// line's other inputs and every other option, copying the video.
//
// Stock ffmpeg reads a large raw frame from a pipe in chunks into freshly allocated memory on the
// thread that then filters and encodes it, and with a second input (the audio file) it polls
// that input's queue with sleeps; here reading overlaps with filtering and encoding. A line with
// anything not listed here is left to stock ffmpeg as it is.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx::ffvantor {

// The raw frames of the line's first input, as its rawvideo demuxer options say.
struct RawVideoInput {
    std::string videoSize;   // -video_size, e.g. "1920x1080"
    std::string pixelFormat; // -pixel_format; ffmpeg's default when not given
    std::string frameRate;   // -framerate; ffmpeg's default when not given
};

struct RawEncodeLines {
    RawVideoInput frames;
    std::string filters;                // the line's video filter chain; empty for none
    std::string encoder;                // the encoder's name
    std::string pixelFormat;            // -pix_fmt; empty: the encoder's own choice
    std::optional<std::string> quality; // -q:v
    std::vector<std::pair<std::string, std::string>> encoderOptions; // without the dash
    std::string cpuFlags;                 // -cpuflags, for ffvantor's own use of the libraries too
    std::vector<std::string> writerStage; // ffmpeg's arguments, without the program
};

// True when ffvantor can encode the line's video itself; false leaves the line to stock ffmpeg.
bool BuildRawEncodeLines(const std::vector<std::string>& arguments, RawEncodeLines& lines);

} // namespace tvx::ffvantor
