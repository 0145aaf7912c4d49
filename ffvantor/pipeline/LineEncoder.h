#pragma once

// The line's video encoder from libavcodec, opened and fed as ffmpeg's command line opens and
// feeds it: its options as codec options (threads "auto" unless given, fewer for an encoder that
// holds a whole frame in each thread when the frames are large), -q:v as a fixed quantiser,
// size, pixel aspect, layout, frame rate and time base from what the filters made, one tick of the
// time base a frame.

#include "ffvantor/pipeline/AvOwned.h"
#include "ffvantor/pipeline/FrameSource.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx::ffvantor {

struct EncoderSettings {
    std::string name;
    std::vector<std::pair<std::string, std::string>> options; // codec options, without the dash
    std::optional<std::string> quality;                       // -q:v
};

// The layouts the encoder takes: `wanted` alone when it takes it, else its whole list. Empty
// when the encoder is unknown or `wanted` is one it does not take.
std::vector<int> EncoderLayouts(const std::string& encoder, const std::string& wanted);

// True when every option is one of the encoder's (ffmpeg would pass it on).
bool EncoderTakes(const std::string& encoder,
                  const std::vector<std::pair<std::string, std::string>>& options);

// Threads for an encoder that encodes whole frames side by side, `frameBytes` each, on a machine
// with `processors` usable: every thread holds its frame and what it makes of it, so large frames
// get fewer threads than processors (at least one; one encodes on the caller's thread). All the
// processors when the frames are small. The encoded packets do not depend on the count.
int FrameThreadsWithinBudget(std::size_t frameBytes, int processors);

class LineEncoder {
public:
    // Takes each encoded packet; false with `error` stops the encoding.
    using Sink = std::function<bool(AVPacket& packet, std::string& error)>;

    LineEncoder() = default;
    LineEncoder(const LineEncoder&) = delete;
    LineEncoder& operator=(const LineEncoder&) = delete;
    ~LineEncoder() = default;

    // Opens the encoder for frames like `first`, the filters having made `facts` of the stream.
    bool Open(const EncoderSettings& settings, const VideoFacts& facts, const AVFrame& first,
              std::string& error);
    // Encodes one frame (its timestamp in ticks of 1/frame rate); null drains the encoder.
    bool Encode(AVFrame* frame, const Sink& sink, std::string& error);

    // What a muxer needs to know of the stream.
    bool Parameters(AVCodecParameters& parameters) const;
    int TimeBaseNum() const;
    int TimeBaseDen() const;

private:
    AvPtr<AVCodecContext> context_;
    AvPtr<AVPacket> packet_;
};

} // namespace tvx::ffvantor
