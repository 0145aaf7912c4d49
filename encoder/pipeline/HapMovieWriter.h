#pragma once

// Hap Q Alpha frames (tag HapM) written with libavformat into a pipe, as a QuickTime movie that
// can be read as it arrives: the writer stage takes it in place of the line's frames. The movie
// carries what the line's filters made of the stream (frame rate and time base, pixel aspect,
// field order), so the writer stage copies it as the line's own encoder would have written it.

#include "encoder/pipeline/FrameSource.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" {
struct AVFormatContext;
struct AVIOContext;
struct AVStream;
}

namespace tvx::ffvantor {

class HapMovieWriter {
public:
    HapMovieWriter() = default;
    HapMovieWriter(const HapMovieWriter&) = delete;
    HapMovieWriter& operator=(const HapMovieWriter&) = delete;
    ~HapMovieWriter();

    // Writes the movie's header to the pipe `fd` (not owned).
    bool Open(int fd, const VideoFacts& facts, std::string& error);
    // One frame; its timestamp in ticks of 1/frame rate.
    bool Write(std::span<const std::uint8_t> frame, long long timestamp, std::string& error);
    // Ends the movie and flushes it into the pipe.
    bool Finish(std::string& error);

private:
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    int frameRateNum_ = 25, frameRateDen_ = 1;
};

} // namespace tvx::ffvantor
