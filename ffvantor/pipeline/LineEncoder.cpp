#include "ffvantor/pipeline/LineEncoder.h"

#include "ffvantor/pipeline/AvError.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace tvx::ffvantor {
namespace {

// What the frame threads may hold together. A thread costs about two frames (the frame it encodes
// and the buffers it encodes into): at 3840x2160 with alpha, 66 MB frames, that is 2 threads, where
// all of a large machine's threads held over a gigabyte and made the export no faster, its reading
// and filtering being the slower part.
constexpr std::size_t kFrameThreadBudget = std::size_t(320) << 20;

} // namespace

std::vector<int> EncoderLayouts(const std::string& encoder, const std::string& wanted) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO || codec->pix_fmts == nullptr)
        return {};
    const AVPixelFormat named = wanted.empty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(wanted.c_str());
    std::vector<int> layouts;
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
        if (wanted.empty() || *format == named)
            layouts.push_back(*format);
    }
    return layouts;
}

bool EncoderTakes(const std::string& encoder,
                  const std::vector<std::pair<std::string, std::string>>& options) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (codec == nullptr)
        return false;
    // Looked up as ffmpeg does before it passes an option on: in the common codec options and in
    // the encoder's own.
    const AVClass* common = avcodec_get_class();
    const AVClass* own = codec->priv_class;
    for (const auto& [name, value] : options) {
        const bool found =
            av_opt_find(&common, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr ||
            (own != nullptr &&
             av_opt_find(&own, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr);
        if (!found)
            return false;
    }
    return true;
}

int FrameThreadsWithinBudget(std::size_t frameBytes, int processors) {
    processors = std::max(processors, 1);
    const std::size_t fitting = kFrameThreadBudget / (2 * std::max<std::size_t>(frameBytes, 1));
    if (fitting > std::size_t(processors))
        return processors;
    // Frames this large: the stand-in holds about one more of them than ffmpeg would (its
    // read-ahead and the writer stage), so the encoder gets one thread fewer than the processors
    // (ffmpeg's count), and no more than the budget.
    return int(std::clamp<std::size_t>(fitting, 1, std::size_t(std::max(processors - 1, 1))));
}

bool LineEncoder::Open(const EncoderSettings& settings, const VideoFacts& facts,
                       const AVFrame& first, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.name.c_str());
    if (codec == nullptr) {
        error = "the encoder " + settings.name + " is missing";
        return false;
    }
    context_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    if (context_ == nullptr || packet_ == nullptr) {
        error = "out of memory";
        return false;
    }
    context_->width = first.width;
    context_->height = first.height;
    context_->pix_fmt = AVPixelFormat(first.format);
    context_->sample_aspect_ratio = AVRational{facts.aspectNum, facts.aspectDen};
    context_->framerate = AVRational{facts.frameRateNum, facts.frameRateDen};
    context_->time_base = AVRational{facts.frameRateDen, facts.frameRateNum};
    // The movie container keeps codec headers apart from the frames.
    context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (settings.quality) {
        context_->flags |= AV_CODEC_FLAG_QSCALE;
        context_->global_quality =
            int(FF_QP2LAMBDA * std::strtod(settings.quality->c_str(), nullptr));
    }
    AvDictionary given;
    for (const auto& [name, value] : settings.options)
        given.Set(name, value);
    if (!given.Has("threads")) {
        // What "auto" gives an encoder's frame threads.
        const int processors = av_cpu_count();
        const int frameBytes =
            av_image_get_buffer_size(context_->pix_fmt, first.width, first.height, 1);
        const int threads = (codec->capabilities & AV_CODEC_CAP_FRAME_THREADS) && frameBytes > 0
                                ? FrameThreadsWithinBudget(std::size_t(frameBytes), processors)
                                : processors;
        // "auto" where the budget allows every processor: exactly what ffmpeg asks for.
        given.Set("threads", threads < processors ? std::to_string(threads) : "auto");
    }
    const int rc = avcodec_open2(context_.get(), codec, given.Address());
    if (rc < 0) {
        error = AvError("the encoder " + settings.name + " cannot be opened", rc);
        return false;
    }
    if (const char* left = given.AnyLeft()) {
        error = std::string("the encoder ") + settings.name + " has no option -" + left;
        return false;
    }
    return true;
}

bool LineEncoder::Encode(AVFrame* frame, const Sink& sink, std::string& error) {
    if (frame != nullptr) {
        // As ffmpeg hands a frame to its encoder: no picture type asked for, the line's quality.
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        frame->quality = context_->global_quality;
    }
    int rc = avcodec_send_frame(context_.get(), frame);
    if (rc < 0) {
        error = AvError("the frames cannot be encoded", rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(context_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0) {
            error = AvError("the frames cannot be encoded", rc);
            return false;
        }
        const bool taken = sink(*packet_, error);
        av_packet_unref(packet_.get());
        if (!taken)
            return false;
    }
}

bool LineEncoder::Parameters(AVCodecParameters& parameters) const {
    return avcodec_parameters_from_context(&parameters, context_.get()) >= 0;
}

int LineEncoder::TimeBaseNum() const {
    return context_->time_base.num;
}

int LineEncoder::TimeBaseDen() const {
    return context_->time_base.den;
}

} // namespace tvx::ffvantor
