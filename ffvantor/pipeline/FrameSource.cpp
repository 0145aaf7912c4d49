#include "ffvantor/pipeline/FrameSource.h"

#include "ffvantor/Say.h"
#include "ffvantor/pipeline/AvError.h"
#include "ffvantor/pipeline/RawFrameReader.h"

#include <algorithm>
#include <climits>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tvx::ffvantor {
namespace {

// Like ffmpeg, a frame that cannot be decoded is left out and the run goes on.
void WarnUndecodable(int code) {
    SayWarning("Hap Q Alpha: " + AvError("a frame cannot be decoded and is left out", code));
}

} // namespace

bool FrameSource::OpenRaw(const RawFrameFormat& format, RawFrameReader& reader,
                          const std::string& filters, std::vector<int> sinkFormats,
                          std::string& error) {
    raw_ = &reader;
    rawFormat_ = format;
    filters_ = filters;
    sinkFormats_ = std::move(sinkFormats);
    // The demuxer's time base: a tick a frame.
    AVRational timeBase{};
    av_reduce(&timeBase.num, &timeBase.den, format.frameRateDen, format.frameRateNum, INT_MAX);
    timeBaseNum_ = timeBase.num;
    timeBaseDen_ = timeBase.den;
    rateNum_ = format.frameRateNum;
    rateDen_ = format.frameRateDen;
    decoded_.reset(av_frame_alloc());
    if (decoded_ == nullptr) {
        error = "out of memory";
        return false;
    }
    return true;
}

bool FrameSource::Open(const FrameInput& input, const std::string& filters, std::string& error) {
    filters_ = filters;
    sinkFormats_ = {AV_PIX_FMT_RGBA, AV_PIX_FMT_BGRA};
    const AVInputFormat* demuxer = nullptr;
    if (!input.format.empty()) {
        demuxer = av_find_input_format(input.format.c_str());
        if (demuxer == nullptr) {
            error = "the frames' input format \"" + input.format + "\" is unknown";
            return false;
        }
    }
    AvDictionary options;
    for (const auto& [name, value] : input.options)
        options.Set(name, value);
    AVFormatContext* opened = nullptr; // freed by the call when it fails
    int rc = avformat_open_input(&opened, input.url.c_str(), demuxer, options.Address());
    format_.reset(opened);
    // Whatever the demuxer did not take is an option nothing here understands.
    const char* unused = options.AnyLeft();
    const std::string unusedName = unused != nullptr ? unused : "";
    if (rc < 0) {
        error = AvError("the frames cannot be read from " + input.url, rc);
        return false;
    }
    if (!unusedName.empty()) {
        error = "the frames' input option -" + unusedName + " is not supported";
        return false;
    }
    rc = avformat_find_stream_info(format_.get(), nullptr);
    const AVCodec* codec = nullptr;
    if (rc >= 0)
        rc = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (rc < 0) {
        error = AvError("the frames cannot be read from " + input.url, rc);
        return false;
    }
    stream_ = rc;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (int(i) != stream_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream* stream = format_->streams[stream_];
    timeBaseNum_ = stream->time_base.num;
    timeBaseDen_ = stream->time_base.den;
    const AVRational rate = av_guess_frame_rate(format_.get(), stream, nullptr);
    rateNum_ = rate.num;
    rateDen_ = rate.den;
    decoder_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    decoded_.reset(av_frame_alloc());
    if (decoder_ == nullptr || packet_ == nullptr || decoded_ == nullptr) {
        error = "out of memory";
        return false;
    }
    rc = avcodec_parameters_to_context(decoder_.get(), stream->codecpar);
    decoder_->pkt_timebase = stream->time_base;
    if (rc >= 0)
        rc = avcodec_open2(decoder_.get(), codec, nullptr);
    if (rc < 0) {
        error = AvError("the frames cannot be decoded", rc);
        return false;
    }
    return true;
}

bool FrameSource::Configure(const AVFrame& decoded, std::string& error) {
    graph_.reset(avfilter_graph_alloc());
    if (graph_ == nullptr) {
        error = "out of memory";
        return false;
    }
    // The graph as ffmpeg's command line makes a simple one, in its order: the scaler's settings,
    // the line's chain ("null" when it has none), then the source before it and the encoder's
    // layouts and the sink after it. The order is not a detail: where the conversions the graph
    // needs are put depends on it (after a setparams at the chain's end, for one, not before it).
    graph_->scale_sws_opts = av_strdup("flags=bicubic");
    AVFilterInOut* open = nullptr;
    AVFilterInOut* given = nullptr;
    int rc = avfilter_graph_parse2(graph_.get(), filters_.empty() ? "null" : filters_.c_str(),
                                   &open, &given);
    // The chain's loose ends, freed however the rest goes.
    const AvPtr<AVFilterInOut> inputs(open);
    const AvPtr<AVFilterInOut> outputs(given);
    if (rc >= 0 && (inputs == nullptr || inputs->next != nullptr || outputs == nullptr ||
                    outputs->next != nullptr)) {
        error = "the video filters \"" + filters_ + "\" must have one input and one output";
        return false;
    }
    char arguments[256];
    std::snprintf(arguments, sizeof arguments,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", decoded.width,
                  decoded.height, decoded.format, timeBaseNum_, timeBaseDen_,
                  decoded.sample_aspect_ratio.num, decoded.sample_aspect_ratio.den);
    std::string sourceArguments = arguments;
    if (rateNum_ > 0 && rateDen_ > 0)
        sourceArguments +=
            ":frame_rate=" + std::to_string(rateNum_) + "/" + std::to_string(rateDen_);
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "frames",
                                          sourceArguments.c_str(), nullptr, graph_.get());
    if (rc >= 0)
        rc = avfilter_link(source_, 0, inputs->filter_ctx, unsigned(inputs->pad_idx));
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "encoder",
                                          nullptr, nullptr, graph_.get());
    // The layouts the encoder reads, named as ffmpeg names them to its format filter.
    std::string layouts;
    for (const int format : sinkFormats_)
        layouts +=
            (layouts.empty() ? "" : "|") + std::string(av_get_pix_fmt_name(AVPixelFormat(format)));
    AVFilterContext* layoutFilter = nullptr;
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&layoutFilter, avfilter_get_by_name("format"), "format",
                                          layouts.c_str(), nullptr, graph_.get());
    if (rc >= 0)
        rc = avfilter_link(outputs->filter_ctx, unsigned(outputs->pad_idx), layoutFilter, 0);
    if (rc >= 0)
        rc = avfilter_link(layoutFilter, 0, sink_, 0);
    if (rc >= 0)
        rc = avfilter_graph_config(graph_.get(), nullptr);
    if (rc < 0) {
        error = AvError("the video filters \"" + filters_ + "\" cannot be set up", rc);
        return false;
    }
    facts_.width = av_buffersink_get_w(sink_);
    facts_.height = av_buffersink_get_h(sink_);
    const AVRational aspect = av_buffersink_get_sample_aspect_ratio(sink_);
    facts_.aspectNum = aspect.num;
    facts_.aspectDen = aspect.den;
    // As ffmpeg does for an encoder whose filters give no rate.
    const AVRational sinkRate = av_buffersink_get_frame_rate(sink_);
    if (sinkRate.num > 0 && sinkRate.den > 0) {
        facts_.frameRateNum = sinkRate.num;
        facts_.frameRateDen = sinkRate.den;
    }
    const AVRational sinkTimeBase = av_buffersink_get_time_base(sink_);
    sinkTimeBaseNum_ = sinkTimeBase.num;
    sinkTimeBaseDen_ = sinkTimeBase.den;
    return true;
}

bool FrameSource::AdvanceRaw(std::string& error) {
    AvPtr<AVBufferRef> buffer = raw_->Next(error);
    if (buffer == nullptr) {
        if (!error.empty())
            return false;
        if (raw_->LeftoverBytes() > 0 && rawFrames_ > 0) {
            // What ffmpeg's rawvideo decoder says of a short last frame, which it leaves out. (An
            // input without a whole frame is its caller's to answer.)
            Say("Invalid buffer size, packet size " + std::to_string(raw_->LeftoverBytes()) +
                " < expected frame_size " + std::to_string(rawFormat_.frameBytes) +
                "\nError while decoding stream #0:0: Invalid argument");
        }
        filtersClosed_ = true;
        int rc = 0;
        if (source_ != nullptr && (rc = av_buffersrc_add_frame(source_, nullptr)) < 0) {
            error = AvError("the frames cannot be filtered", rc);
            return false;
        }
        return true;
    }
    // The frame as ffmpeg's rawvideo decoder makes it of a whole packet: the packet's own
    // memory, lines packed, a key frame, its timestamp the frame's number.
    av_frame_unref(decoded_.get());
    decoded_->buf[0] = buffer.release();
    decoded_->width = rawFormat_.width;
    decoded_->height = rawFormat_.height;
    decoded_->format = rawFormat_.pixelFormat;
    av_image_fill_arrays(decoded_->data, decoded_->linesize, decoded_->buf[0]->data,
                         AVPixelFormat(rawFormat_.pixelFormat), rawFormat_.width, rawFormat_.height,
                         1);
    decoded_->key_frame = 1;
    decoded_->pict_type = AV_PICTURE_TYPE_I;
    decoded_->pts = decoded_->best_effort_timestamp = rawFrames_++;
    if (graph_ == nullptr && !Configure(*decoded_, error))
        return false;
    const int rc = av_buffersrc_add_frame(source_, decoded_.get());
    if (rc < 0) {
        error = AvError("the frames cannot be filtered", rc);
        return false;
    }
    return true;
}

bool FrameSource::Advance(std::string& error) {
    if (raw_ != nullptr)
        return AdvanceRaw(error);
    int rc = avcodec_receive_frame(decoder_.get(), decoded_.get());
    if (rc >= 0) {
        if (graph_ == nullptr && !Configure(*decoded_, error))
            return false;
        decoded_->pts = decoded_->best_effort_timestamp;
        rc = av_buffersrc_add_frame(source_, decoded_.get());
        if (rc < 0) {
            error = AvError("the frames cannot be filtered", rc);
            return false;
        }
        return true;
    }
    if (rc == AVERROR_EOF) {
        // The filters let out what they hold.
        filtersClosed_ = true;
        if (source_ != nullptr && (rc = av_buffersrc_add_frame(source_, nullptr)) < 0) {
            error = AvError("the frames cannot be filtered", rc);
            return false;
        }
        return true;
    }
    if (rc != AVERROR(EAGAIN)) {
        WarnUndecodable(rc);
        return true;
    }
    if (demuxerDone_) {
        error = "the decoder wants more data after the end of the input";
        return false;
    }
    rc = av_read_frame(format_.get(), packet_.get());
    if (rc == AVERROR_EOF) {
        // The decoder lets out what it holds, then says it is done.
        demuxerDone_ = true;
        avcodec_send_packet(decoder_.get(), nullptr);
        return true;
    }
    if (rc < 0) {
        error = AvError("the frames cannot be read", rc);
        return false;
    }
    if (packet_->stream_index == stream_) {
        rc = avcodec_send_packet(decoder_.get(), packet_.get());
        if (rc < 0 && rc != AVERROR(EAGAIN))
            WarnUndecodable(rc);
    }
    av_packet_unref(packet_.get());
    return true;
}

FramePtr FrameSource::Next(std::string& error) {
    error.clear();
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        error = "out of memory";
        return nullptr;
    }
    for (;;) {
        if (sink_ != nullptr) {
            const int rc = av_buffersink_get_frame(sink_, frame.get());
            if (rc >= 0) {
                if (framesOut_++ == 0) {
                    // The field order an encoder opened on this first frame would write.
                    facts_.fieldOrder = !frame->interlaced_frame ? AV_FIELD_PROGRESSIVE
                                        : frame->top_field_first ? AV_FIELD_TB
                                                                 : AV_FIELD_BT;
                }
                return frame;
            }
            if (rc == AVERROR_EOF)
                return nullptr;
            if (rc != AVERROR(EAGAIN)) {
                error = AvError("the frames cannot be filtered", rc);
                return nullptr;
            }
        }
        if (filtersClosed_ && sink_ == nullptr)
            return nullptr; // the input ended before its first frame
        if (!Advance(error))
            return nullptr;
    }
}

hap::RgbaImage FrameSource::Image(const AVFrame& frame) const {
    return {frame.data[0], frame.width, frame.height, frame.linesize[0],
            frame.format == AV_PIX_FMT_BGRA ? hap::ChannelOrder::Bgra : hap::ChannelOrder::Rgba};
}

long long FrameSource::Timestamp(const AVFrame& frame) {
    // In the encoder's time base, one tick a frame; always moving on, as a muxer needs.
    long long timestamp = lastTimestamp_ + 1;
    if (frame.pts != AV_NOPTS_VALUE) {
        const long long rescaled =
            av_rescale_q(frame.pts, AVRational{sinkTimeBaseNum_, sinkTimeBaseDen_},
                         AVRational{facts_.frameRateDen, facts_.frameRateNum});
        timestamp = std::max(timestamp, rescaled);
    }
    lastTimestamp_ = timestamp;
    return timestamp;
}

} // namespace tvx::ffvantor
