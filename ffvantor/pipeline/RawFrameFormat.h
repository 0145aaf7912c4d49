#pragma once

// The raw frames of a line's `-f rawvideo` input, read from its options as ffmpeg's rawvideo
// demuxer reads them. Only libavutil is needed: ffvantor decides with it whether to load its
// encoding stages at all.

#include <cstddef>
#include <string>

namespace tvx::ffvantor {

// Raw frames as the line's rawvideo demuxer would see them.
struct RawFrameFormat {
    int width = 0;
    int height = 0;
    int pixelFormat = -1; // an AVPixelFormat
    int frameRateNum = 25, frameRateDen = 1;
    std::size_t frameBytes = 0; // one frame, its lines packed as the demuxer reads them
};

// False with `error` when the line's options name no size, layout or rate ffmpeg would take.
bool ReadRawFrameFormat(const std::string& videoSize, const std::string& pixelFormat,
                        const std::string& frameRate, RawFrameFormat& format, std::string& error);

} // namespace tvx::ffvantor
