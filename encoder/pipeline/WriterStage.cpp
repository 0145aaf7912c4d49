#include "encoder/pipeline/WriterStage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>

extern "C" {
#include <libavutil/log.h>
}

extern char** environ;

namespace tvx::ffvantor {
namespace {

// How long a writer stage that failed may take to end before it is killed.
constexpr int kStageEndMilliseconds = 10000;
constexpr const char* kReportVariable = "FFREPORT=";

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

} // namespace

WriterStage::WriterStage(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                         std::string label)
    : ffmpeg_(ffmpeg), arguments_(arguments), label_(std::move(label)) {}

void WriterStage::Say(const std::string& text) const {
    std::fprintf(stderr, "ffvantor: error: %s: %s\n", label_.c_str(), text.c_str());
}

int WriterStage::Start(const std::optional<std::string>& report) {
    UniqueFd packetsRead;
    if (!MakePipe(packetsRead, packetsWrite_)) {
        Say(std::string("cannot make a pipe: ") + std::strerror(errno));
        return 1;
    }
    // Whole frames go through in fewer wake-ups; a system that refuses still works.
    fcntl(packetsWrite_.Get(), F_SETPIPE_SZ, 1 << 20);
    std::vector<std::string> argv{ffmpeg_};
    argv.insert(argv.end(), arguments_.begin(), arguments_.end());
    std::string error;
    if (!writer_.Start(ffmpeg_, argv, StageEnvironment(report), packetsRead.Get(), -1, error)) {
        Say(error);
        return 127;
    }
    return 0;
}

int WriterStage::Fail(const std::string& error) {
    // Killed before its input ends: at the end of its input it would finish the output, short
    // of frames but looking complete.
    if (!writerFailed_)
        writer_.Kill();
    packetsWrite_.Reset();
    if (!writer_.WaitFor(kStageEndMilliseconds))
        writer_.Kill();
    writer_.Wait();
    if (writerFailed_ && !writer_.KilledHere() && writer_.ExitCode() != 0)
        return ExitWithWriter();
    Say(error);
    return 1;
}

int WriterStage::Conclude(StageMovieWriter& movie) {
    std::string error;
    if (!movie.Finish(error)) {
        writerFailed_ = true;
        return Fail(error);
    }
    packetsWrite_.Reset();
    if (writer_.Wait() != 0)
        return ExitWithWriter();
    return 0;
}

int WriterStage::ExitWithWriter() const {
    Say("writing the file failed: ffmpeg ended with exit code " +
        std::to_string(writer_.ExitCode()));
    return writer_.ExitCode();
}

void PrepareForStages() {
    IgnoreBrokenPipes();
    // Frames of several megabytes come and go many times a second. Left to itself, the allocator
    // hands each back to the system and the next one is faulted in page by page, which costs
    // more than encoding a flat frame: they stay in the heap instead.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The libraries say what went wrong in their own words too; their notes stay out.
    av_log_set_level(AV_LOG_ERROR);
}

} // namespace tvx::ffvantor
