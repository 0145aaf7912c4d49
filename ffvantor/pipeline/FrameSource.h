#pragma once

// The line's first input read and filtered in ffvantor with ffmpeg's own libraries, as ffmpeg
// would: its demuxer with the line's input options, its decoder, and the line's video filter
// chain ending in the layouts the Hap encoder reads (RGBA or BGRA; frames already in one of
// them are not converted, and a vertical flip costs no copy).

#include "ffvantor/hap/HapTexture.h"
#include "ffvantor/pipeline/AvOwned.h"
#include "ffvantor/pipeline/HapQAlphaLines.h"
#include "ffvantor/pipeline/RawFrameFormat.h"

#include <string>
#include <vector>

namespace tvx::ffvantor {

// What the filters made of the stream, as the encoder of an ffmpeg run would be told.
struct VideoFacts {
    int width = 0;
    int height = 0;
    int frameRateNum = 25, frameRateDen = 1; // the encoder's time base is its inverse
    int aspectNum = 0, aspectDen = 1;        // 0/1: not given
    int fieldOrder = 0;                      // an AVFieldOrder
};

class RawFrameReader;

class FrameSource {
public:
    FrameSource() = default;
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;
    ~FrameSource() = default;

    // Opens the input; false with `error` when it cannot be read or holds no video. The filters
    // end in RGBA or BGRA, the layouts of the stand-in's Hap encoder.
    bool Open(const FrameInput& input, const std::string& filters, std::string& error);
    // Takes the frames `reader` reads (it must outlive this source), as ffmpeg's rawvideo
    // demuxer and decoder would hand them on; the filters end in one of `sinkFormats`.
    bool OpenRaw(const RawFrameFormat& format, RawFrameReader& reader, const std::string& filters,
                 std::vector<int> sinkFormats, std::string& error);
    // The next filtered frame, or none: at the end with `error` empty, on a failure with it set.
    FramePtr Next(std::string& error);

    // Known once the first frame came out of the filters.
    const VideoFacts& Facts() const { return facts_; }
    // A frame's pixels for the encoder; its timestamp in ticks of the encoder's time base.
    hap::RgbaImage Image(const AVFrame& frame) const;
    long long Timestamp(const AVFrame& frame);

private:
    bool Configure(const AVFrame& decoded, std::string& error);
    // Moves data one step along: filtered frames, decoded frames or packets. False at the end
    // of everything or on a failure.
    bool Advance(std::string& error);
    bool AdvanceRaw(std::string& error);

    AvInputPtr format_;
    AvPtr<AVCodecContext> decoder_;
    AvPtr<AVFilterGraph> graph_;
    AVFilterContext* source_ = nullptr; // in graph_
    AVFilterContext* sink_ = nullptr;   // in graph_
    AvPtr<AVPacket> packet_;
    FramePtr decoded_;
    int stream_ = -1;
    std::string filters_;
    std::vector<int> sinkFormats_;
    int timeBaseNum_ = 1, timeBaseDen_ = 25;
    int rateNum_ = 0, rateDen_ = 1;
    RawFrameReader* raw_ = nullptr;
    RawFrameFormat rawFormat_;
    long long rawFrames_ = 0;
    bool demuxerDone_ = false;
    bool filtersClosed_ = false;
    long long framesOut_ = 0;
    VideoFacts facts_;
    int sinkTimeBaseNum_ = 1, sinkTimeBaseDen_ = 1;
    long long lastTimestamp_ = -1;
};

} // namespace tvx::ffvantor
