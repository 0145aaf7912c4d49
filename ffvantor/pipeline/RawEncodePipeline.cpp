#include "ffvantor/pipeline/RawEncodePipeline.h"

#include "ffvantor/pipeline/FrameSource.h"
#include "ffvantor/pipeline/LineEncoder.h"
#include "ffvantor/pipeline/RawFrameReader.h"
#include "ffvantor/pipeline/TextureBlockPadding.h"
#include "ffvantor/pipeline/WriterStage.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
}

namespace tvx::ffvantor {
namespace {

// Frames read ahead or held by the filters: enough that reading seldom waits for a frame to be
// filtered, and no more than ffmpeg itself keeps of a large frame. The filters free a raw frame
// once they have made theirs of it, so even one buffer lets the next frame be read while the last
// is encoded; at 4K with 16-bit samples a second one made the export no faster.
constexpr std::size_t kReadAheadBytes = std::size_t(64) << 20;
constexpr int kFewestBuffers = 1;
constexpr int kMostBuffers = 4;

// The line's frames: read from standard input on a thread of their own and filtered.
struct RawFrames {
    RawFrames(std::size_t frameBytes, int buffers) : reader(STDIN_FILENO, frameBytes, buffers) {}
    RawFrameReader reader;
    FrameSource source; // takes its frames from `reader`, so declared after it and gone first
};

// Encodes `first` and every frame after it into the writer stage's input; the frames' buffers go
// once they are all encoded.
bool Encode(const RawEncodeLines& lines, std::unique_ptr<RawFrames> frames, FramePtr frame,
            WriterStage& writer, StageMovieWriter& movie, std::string& error) {
    FrameSource& source = frames->source;
    // Hap's texture blocks: the encoder gets whole blocks, the movie the picture's own size.
    const bool padded =
        lines.encoder == "hap" && NeedsTextureBlockPadding(frame->width, frame->height);
    const auto toEncode = [&](FramePtr& picture) -> FramePtr {
        return padded ? PadToWholeTextureBlocks(*picture, error) : std::move(picture);
    };
    FramePtr first = toEncode(frame);
    if (!first)
        return false;
    LineEncoder encoder;
    if (!encoder.Open({lines.encoder, lines.encoderOptions, lines.quality}, source.Facts(), *first,
                      error))
        return false;
    const AvPtr<AVCodecParameters> parameters(avcodec_parameters_alloc());
    if (!parameters || !encoder.Parameters(*parameters)) {
        error = "out of memory";
        return false;
    }
    parameters->width = source.Facts().width;
    parameters->height = source.Facts().height;
    if (!movie.Open(writer.Input(), source.Facts(), *parameters, error)) {
        writer.WriterFailed();
        return false;
    }
    const auto pass = [&](AVPacket& packet, std::string& why) {
        if (movie.Write(packet, why))
            return true;
        writer.WriterFailed();
        return false;
    };
    for (FramePtr next = std::move(first); next;) {
        next->pts = source.Timestamp(*next);
        if (!encoder.Encode(next.get(), pass, error))
            return false;
        FramePtr read = source.Next(error);
        next = read ? toEncode(read) : nullptr;
    }
    if (!error.empty())
        return false;
    frames.reset();
    return encoder.Encode(nullptr, pass, error);
}

} // namespace

bool EncoderTakesLines(const RawEncodeLines& lines) {
    return !EncoderLayouts(lines.encoder, lines.pixelFormat).empty() &&
           EncoderTakes(lines.encoder, lines.encoderOptions);
}

RawEncodeOutcome RunRawEncodePipeline(const std::string& ffmpeg, const RawEncodeLines& lines,
                                      const std::optional<std::string>& report,
                                      StopSignals& signals) {
    const StagesSettings settings;
    if (!lines.cpuFlags.empty()) {
        // The line's processor features hold for ffvantor's own use of the libraries too.
        unsigned flags = unsigned(av_get_cpu_flags());
        if (av_parse_cpu_caps(&flags, lines.cpuFlags.c_str()) >= 0)
            av_force_cpu_flags(int(flags));
    }
    WriterStage writer(ffmpeg, lines.writerStage, lines.encoder, signals);
    if (!writer.Watching()) {
        writer.Say("cannot watch for stop signals: " + SystemErrorText(errno));
        return {1, std::nullopt};
    }
    RawFrameFormat format;
    std::string error;
    if (!ReadRawFrameFormat(lines.frames.videoSize, lines.frames.pixelFormat,
                            lines.frames.frameRate, format, error)) {
        writer.Say(error);
        return {1, std::nullopt};
    }
    const int buffers = int(
        std::clamp<std::size_t>(kReadAheadBytes / format.frameBytes, kFewestBuffers, kMostBuffers));
    auto frames = std::make_unique<RawFrames>(format.frameBytes, buffers);
    if (!frames->reader.Start(error) ||
        !frames->source.OpenRaw(format, frames->reader, lines.filters,
                                EncoderLayouts(lines.encoder, lines.pixelFormat), error)) {
        writer.Say(error);
        return {1, std::nullopt};
    }
    FramePtr first = frames->source.Next(error);
    if (!first) {
        if (!error.empty()) {
            writer.Say(error);
            return {1, std::nullopt};
        }
        // Nothing to encode: stock ffmpeg's answer to the same input is the line's.
        return {0, frames->reader.BytesBeforeAnyFrame()};
    }
    const int status = writer.Run(report, [&](StageMovieWriter& movie, std::string& why) {
        return Encode(lines, std::move(frames), std::move(first), writer, movie, why);
    });
    return {status, std::nullopt};
}

} // namespace tvx::ffvantor
