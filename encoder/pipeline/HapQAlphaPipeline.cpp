#include "encoder/pipeline/HapQAlphaPipeline.h"

#include "encoder/pipeline/FrameSource.h"
#include "encoder/pipeline/HapMovieWriter.h"
#include "encoder/pipeline/HapQAlphaLines.h"
#include "encoder/pipeline/ParallelHapEncoder.h"
#include "encoder/pipeline/StageProcess.h"
#include "encoder/pipeline/StageStopWatch.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

extern char** environ;

namespace tvx::ffvantor {
namespace {

// Frames in flight beyond one a thread keep the encoders busy while the next frame is read;
// the memory they hold stays below this.
constexpr std::size_t kFramesMemoryBudget = std::size_t(1) << 30;
// How long a writer stage that failed may take to end before it is killed.
constexpr int kStageEndMilliseconds = 10000;
constexpr const char* kReportVariable = "FFREPORT=";

void Say(const std::string& text) {
    std::fprintf(stderr, "ffvantor: error: Hap Q Alpha: %s\n", text.c_str());
}

// ffvantor's environment for the writer stage, with the report setting the line asked for.
std::vector<std::string> StageEnvironment(const std::optional<std::string>& report) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!report || std::strncmp(*entry, kReportVariable, std::strlen(kReportVariable)) != 0)
            entries.emplace_back(*entry);
    }
    if (report)
        entries.push_back(kReportVariable + *report);
    return entries;
}

class Pipeline {
public:
    Pipeline(const std::string& ffmpeg, const HapQAlphaLines& lines)
        : ffmpeg_(ffmpeg), lines_(lines) {}

    // 0 when the writer stage runs, else the exit status to end with.
    int Start(const std::optional<std::string>& report) {
        UniqueFd packetsRead;
        if (!MakePipe(packetsRead, packetsWrite_)) {
            Say(std::string("cannot make a pipe: ") + std::strerror(errno));
            return 1;
        }
        // Whole frames go through in fewer wake-ups; a system that refuses still works.
        fcntl(packetsWrite_.Get(), F_SETPIPE_SZ, 1 << 20);
        std::vector<std::string> argv{ffmpeg_};
        argv.insert(argv.end(), lines_.writerStage.begin(), lines_.writerStage.end());
        std::string error;
        if (!writer_.Start(ffmpeg_, argv, StageEnvironment(report), packetsRead.Get(), -1, error)) {
            Say(error);
            return 127;
        }
        return 0;
    }

    // Reads, filters and encodes every frame into the writer stage's pipe.
    bool Encode(HapMovieWriter& movie, std::string& error) {
        FrameSource source;
        if (!source.Open(lines_.frames, lines_.filters, error))
            return false;
        FramePtr first = source.Next(error);
        if (!first) {
            if (error.empty())
                error = "no frames came in";
            return false;
        }
        if (!movie.Open(packetsWrite_.Get(), source.Facts(), error)) {
            writerFailed_ = true;
            return false;
        }
        const int threads = ParallelHapEncoder::UsableProcessors();
        const std::size_t frameBytes =
            std::size_t(source.Facts().width) * std::size_t(source.Facts().height) * 4;
        const std::size_t inFlight = std::clamp<std::size_t>(
            kFramesMemoryBudget / (frameBytes * 3 / 2 + 1), 2, std::size_t(threads) + 2);
        ParallelHapEncoder encoder(
            lines_.settings, threads, inFlight,
            [&](std::span<const std::uint8_t> frame, long long timestamp, std::string& why) {
                if (movie.Write(frame, timestamp, why))
                    return true;
                writerFailed_ = true;
                return false;
            });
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
            raw.storage = std::shared_ptr<AVFrame>(frame.release(), FrameFree());
            if (!encoder.Submit(std::move(raw)))
                break;
        }
        if (!error.empty())
            return false;
        return encoder.Finish(error);
    }

    // After a failure the writer stage is killed before it finishes the output; when the writer
    // stage itself failed, its exit status is ffvantor's.
    int Fail(const std::string& error) {
        // Killed before its input ends: at the end of its input it would finish the output,
        // short of frames but looking complete.
        if (!writerFailed_)
            writer_.Kill();
        packetsWrite_.Reset();
        if (!writer_.WaitFor(kStageEndMilliseconds))
            writer_.Kill();
        writer_.Wait();
        if (writerFailed_ && !writer_.KilledHere() && writer_.ExitCode() != 0)
            return WriterFailed();
        Say(error);
        return 1;
    }

    // Every frame encoded: the movie ends, and the writer stage finishes the output.
    int Conclude(HapMovieWriter& movie) {
        std::string error;
        if (!movie.Finish(error)) {
            writerFailed_ = true;
            return Fail(error);
        }
        packetsWrite_.Reset();
        if (writer_.Wait() != 0)
            return WriterFailed();
        return 0;
    }

private:
    int WriterFailed() {
        Say("writing the file failed: ffmpeg ended with exit code " +
            std::to_string(writer_.ExitCode()));
        return writer_.ExitCode();
    }

    const std::string& ffmpeg_;
    const HapQAlphaLines& lines_;
    UniqueFd packetsWrite_;
    StageProcess writer_;
    bool writerFailed_ = false;
};

} // namespace

int RunHapQAlphaPipeline(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                         const std::optional<std::string>& report, StopSignals& signals) {
    HapQAlphaLines lines;
    std::string error;
    if (!BuildHapQAlphaLines(arguments, lines, error)) {
        Say(error);
        return 1;
    }
    IgnoreBrokenPipes();
    // Frames of several megabytes come and go many times a second. Left to itself, the allocator
    // hands each back to the system and the next one is faulted in page by page, which costs
    // more than encoding a flat frame: they stay in the heap instead.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The libraries say what went wrong in their own words too; their notes stay out.
    av_log_set_level(AV_LOG_ERROR);
    // Watched from before the writer stage starts, so that no stop finds it unwatched.
    const StageStopWatch watch(signals);
    if (!watch.Watching()) {
        Say(std::string("cannot watch for stop signals: ") + std::strerror(errno));
        return 1;
    }
    Pipeline pipeline(ffmpeg, lines);
    if (const int failed = pipeline.Start(report))
        return failed;
    HapMovieWriter movie;
    if (!pipeline.Encode(movie, error))
        return pipeline.Fail(error);
    return pipeline.Conclude(movie);
}

} // namespace tvx::ffvantor
