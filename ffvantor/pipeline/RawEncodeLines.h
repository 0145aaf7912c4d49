#pragma once

// A line whose frames arrive raw through standard input and whose video stock ffmpeg encodes with
// one of the encoders below, taken apart so that ffvantor reads, filters and encodes the video
// itself with ffmpeg's libraries, as ffmpeg would with the same line, and an ffmpeg child (the
// writer stage) takes the encoded frames in place of the raw ones and writes the output with the
// line's other inputs and every other option, copying the video.
//
// Stock ffmpeg reads a large raw frame from a pipe in chunks into freshly allocated memory on the
// thread that then filters and encodes it, and with a second input (the audio file) it polls
// that input's queue with sleeps; here reading overlaps with filtering and encoding. ffvantor takes
// only lines whose file it writes exactly as stock ffmpeg would: a line with anything not listed
// here, with video filters that change which frames there are or when they come
// (FilterChangingFrames) or with stream metadata copied from an input is left to stock ffmpeg as
// it is. The stream gets the encoder tag ffmpeg would give it (EncoderTagOption).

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

// True when ffvantor can encode the line's video itself as stock ffmpeg would; false leaves the
// line to stock ffmpeg. A line that splits but whose file ffvantor would not write as stock ffmpeg
// writes it gives the reason in `unlikeStock` (and `lines` its frames and encoder).
bool BuildRawEncodeLines(const std::vector<std::string>& arguments, RawEncodeLines& lines,
                         std::string* unlikeStock = nullptr);

} // namespace tvx::ffvantor
