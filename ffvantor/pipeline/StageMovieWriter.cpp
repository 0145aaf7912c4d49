#include "ffvantor/pipeline/StageMovieWriter.h"

#include "ffvantor/pipeline/AvError.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tvx::ffvantor {
namespace {

// Large frames go through in few calls.
constexpr int kIoBufferBytes = 1 << 20;

int WritePipe(void* opaque, uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    if (!WriteWhole(fd, std::string_view(reinterpret_cast<const char*>(buffer), size_t(size))))
        return AVERROR(errno);
    return size;
}

} // namespace

bool StageMovieWriter::Open(int fd, const VideoFacts& facts, std::string& error) {
    const AvPtr<AVCodecParameters> hap(avcodec_parameters_alloc());
    if (hap == nullptr) {
        error = "out of memory";
        return false;
    }
    hap->codec_type = AVMEDIA_TYPE_VIDEO;
    hap->codec_id = AV_CODEC_ID_HAP;
    hap->codec_tag = MKTAG('H', 'a', 'p', 'M');
    hap->width = facts.width;
    hap->height = facts.height;
    // QuickTime's depth for a picture with alpha, as ffmpeg writes Hap Alpha's.
    hap->bits_per_coded_sample = 32;
    return Open(fd, facts, *hap, error);
}

bool StageMovieWriter::Open(int fd, const VideoFacts& facts, const AVCodecParameters& encoder,
                            std::string& error) {
    fd_ = fd;
    AvPtr<std::uint8_t> buffer(static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes)));
    if (buffer != nullptr)
        io_.reset(
            avio_alloc_context(buffer.get(), kIoBufferBytes, 1, &fd_, nullptr, WritePipe, nullptr));
    if (io_ == nullptr) {
        error = "out of memory";
        return false;
    }
    buffer.release(); // the writing context's now
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mov", nullptr) < 0 || !format) {
        error = "the movie muxer is missing";
        return false;
    }
    format_.reset(format);
    format_->pb = io_.get();
    stream_ = avformat_new_stream(format_.get(), nullptr);
    if (stream_ == nullptr || avcodec_parameters_copy(stream_->codecpar, &encoder) < 0) {
        error = "out of memory";
        return false;
    }
    AVCodecParameters* out = stream_->codecpar;
    out->field_order = AVFieldOrder(facts.fieldOrder);
    out->sample_aspect_ratio = AVRational{facts.aspectNum, facts.aspectDen};
    stream_->sample_aspect_ratio = out->sample_aspect_ratio;
    frameRateNum_ = facts.frameRateNum;
    frameRateDen_ = facts.frameRateDen;
    stream_->time_base = AVRational{frameRateDen_, frameRateNum_};
    stream_->avg_frame_rate = AVRational{frameRateNum_, frameRateDen_};

    // A fragment a frame, so that the writer stage reads each as it comes. The first frame goes
    // into the movie box itself rather than into a fragment: ffmpeg 5.1's movie reader gives the
    // frames of fragments no duration of their own and fills in one frame of the stream's frame
    // rate, which it takes from a movie box's one-entry time table, or else guesses from the
    // first frames it probes (one frame over 2.5 MB misleads the guess, and the last frame of the
    // output then lasts one tick). Every frame here lasts exactly one frame, so with the rate in
    // the header the filled-in durations are the frames' own whatever the probe sees.
    AvDictionary options;
    options.Set("movflags", "frag_keyframe");
    const int rc = avformat_write_header(format_.get(), options.Address());
    if (rc < 0) {
        error = AvError("the encoded frames cannot be passed on", rc);
        return false;
    }
    return true;
}

bool StageMovieWriter::Write(std::span<const std::uint8_t> frame, long long timestamp,
                             std::string& error) {
    const AvPtr<AVPacket> packet(av_packet_alloc());
    if (packet == nullptr || av_new_packet(packet.get(), int(frame.size())) < 0) {
        error = "out of memory for an encoded frame";
        return false;
    }
    std::memcpy(packet->data, frame.data(), frame.size());
    packet->pts = packet->dts = timestamp;
    return Write(*packet, error);
}

bool StageMovieWriter::Write(AVPacket& packet, std::string& error) {
    if (packet.duration == 0)
        packet.duration = 1;
    packet.flags |= AV_PKT_FLAG_KEY;
    packet.stream_index = stream_->index;
    av_packet_rescale_ts(&packet, AVRational{frameRateDen_, frameRateNum_}, stream_->time_base);
    int rc = av_write_frame(format_.get(), &packet);
    if (rc >= 0 && io_->error < 0)
        rc = io_->error;
    if (rc < 0) {
        error = AvError("the encoded frames cannot be passed on", rc);
        return false;
    }
    return true;
}

bool StageMovieWriter::Finish(std::string& error) {
    int rc = av_write_trailer(format_.get());
    if (rc >= 0) {
        avio_flush(io_.get());
        rc = io_->error;
    }
    if (rc < 0) {
        error = AvError("the encoded frames cannot be passed on", rc);
        return false;
    }
    return true;
}

} // namespace tvx::ffvantor
