#pragma once

// Frames the stand-in encoded, written with libavformat into a stream as a QuickTime movie that can
// be read as it arrives: the writer stage takes it in place of the line's frames. The movie
// carries what the line's filters made of the stream (frame rate and time base, pixel aspect,
// field order) and what the encoder says of its frames, so the writer stage copies it as the
// line's own encoder would have written it.

#include "ffvantor/pipeline/AvOwned.h"
#include "ffvantor/pipeline/FrameSource.h"

#include <cstdint>
#include <span>
#include <string>

namespace tvx::ffvantor {

class StageMovieWriter {
public:
    StageMovieWriter() = default;
    StageMovieWriter(const StageMovieWriter&) = delete;
    StageMovieWriter& operator=(const StageMovieWriter&) = delete;
    ~StageMovieWriter() = default;

    // Writes the movie's header to `fd` (not owned): Hap Q Alpha frames (tag HapM), or
    // the frames of an encoder that `encoder` describes.
    bool Open(int fd, const VideoFacts& facts, std::string& error);
    bool Open(int fd, const VideoFacts& facts, const AVCodecParameters& encoder,
              std::string& error);
    // One frame; its timestamp in ticks of 1/frame rate.
    bool Write(std::span<const std::uint8_t> frame, long long timestamp, std::string& error);
    // One packet of the encoder, its timestamps in ticks of 1/frame rate; every one a key frame.
    bool Write(AVPacket& packet, std::string& error);
    // Ends the movie and flushes it into `fd`.
    bool Finish(std::string& error);

private:
    int fd_ = -1;
    AvPtr<AVIOContext> io_;
    AvPtr<AVFormatContext> format_; // writes through io_, so declared after it and freed first
    AVStream* stream_ = nullptr;    // in format_
    int frameRateNum_ = 25, frameRateDen_ = 1;
};

} // namespace tvx::ffvantor
