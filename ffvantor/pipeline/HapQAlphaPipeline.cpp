/*
 * Runs a Hap Q Alpha line. The line is taken apart, the writer stage is set up, the frame source
 * is opened and the first frame is read. Then Encode runs inside the writer stage's Run and passes
 * every frame through a ParallelHapEncoder whose sink writes into the StageMovieWriter. Any
 * failure to open or write the movie is reported to the writer stage through WriterFailed.
 */
#include "ffvantor/pipeline/HapQAlphaPipeline.h"

#include "ffvantor/Say.h"
#include "ffvantor/pipeline/FrameSource.h"
#include "ffvantor/pipeline/HapQAlphaLines.h"
#include "ffvantor/pipeline/ParallelHapEncoder.h"
#include "ffvantor/pipeline/WriterStage.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>

extern "C" {
#include <libavutil/frame.h>
}

namespace tvx::ffvantor {
namespace {

// Frames in flight beyond one a thread keep the encoders busy while the next frame is read;
// the memory they hold stays below this.
constexpr std::size_t kFramesMemoryBudget = std::size_t(1) << 30;

// Encodes `first` and every frame after it into the writer stage's input.
bool Encode(const HapQAlphaLines& lines, FrameSource& source, FramePtr first, WriterStage& writer,
            StageMovieWriter& movie, std::string& error) {
    if (!movie.Open(writer.Input(), source.Facts(), error)) {
        writer.WriterFailed();
        return false;
    }
    const int threads = ParallelHapEncoder::UsableProcessors();
    const std::size_t frameBytes =
        std::size_t(source.Facts().width) * std::size_t(source.Facts().height) * 4;
    // This is the budget divided by one and a half frames, kept between 2 and threads + 2. At
    // 7680x4320 a frame is 132,710,400 bytes, and 1,073,741,824 / 199,065,601 gives 5 even with 8
    // threads. At 1920x1080 the budget allows 86, so 8 threads give 10.
    const std::size_t inFlight = std::clamp<std::size_t>(
        kFramesMemoryBudget / (frameBytes * 3 / 2 + 1), 2, std::size_t(threads) + 2);
    ParallelHapEncoder encoder(
        lines.settings, threads, inFlight,
        [&](std::span<const std::uint8_t> frame, long long timestamp, std::string& why) {
            if (movie.Write(frame, timestamp, why))
                return true;
            writer.WriterFailed();
            return false;
        });
    // Next returns null both at the end of the frames and on a read failure; only a failure leaves
    // `error` set, and that is checked after the loop.
    for (FramePtr frame = std::move(first); frame; frame = source.Next(error)) {
        // The movie's header holds one size for every frame.
        if (frame->width != source.Facts().width || frame->height != source.Facts().height) {
            error = "a frame of " + std::to_string(frame->width) + "x" +
                    std::to_string(frame->height) + " came after frames of " +
                    std::to_string(source.Facts().width) + "x" +
                    std::to_string(source.Facts().height);
            return false;
        }
        RawFrame raw;
        raw.image = source.Image(*frame);
        raw.timestamp = source.Timestamp(*frame);
        // The AVFrame moves into shared storage only after its image and timestamp are taken, and
        // that storage keeps the pixels alive while the frame is queued.
        raw.storage = std::shared_ptr<AVFrame>(std::move(frame));
        // Submit refuses once the encoder has failed; Finish then returns that failure's reason.
        if (!encoder.Submit(std::move(raw)))
            break;
    }
    if (!error.empty())
        return false;
    return encoder.Finish(error);
}

} // namespace

int RunHapQAlphaPipeline(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                         const std::optional<std::string>& report, StopSignals& signals) {
    HapQAlphaLines lines;
    std::string error;
    if (!BuildHapQAlphaLines(arguments, lines, error)) {
        SayError("Hap Q Alpha: " + error);
        return 1;
    }
    const StagesSettings settings;
    WriterStage writer(ffmpeg, lines.writerStage, "Hap Q Alpha", signals);
    if (!writer.Watching()) {
        writer.Say("cannot watch for stop signals: " + SystemErrorText(errno));
        return 1;
    }
    FrameSource source;
    if (!source.Open(lines.frames, lines.filters, error)) {
        writer.Say(error);
        return 1;
    }
    // Reading the first frame before the writer stage runs means an empty or unreadable input ends
    // here with status 1.
    FramePtr first = source.Next(error);
    if (!first) {
        writer.Say(error.empty() ? "no frames came in" : error);
        return 1;
    }
    return writer.Run(report, [&](StageMovieWriter& movie, std::string& why) {
        return Encode(lines, source, std::move(first), writer, movie, why);
    });
}

} // namespace tvx::ffvantor
