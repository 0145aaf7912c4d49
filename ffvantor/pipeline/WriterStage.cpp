#include "ffvantor/pipeline/WriterStage.h"

#include "ffvantor/Say.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

extern char** environ;

namespace tvx::ffvantor {
namespace {

// How long a writer stage that failed may take to end before it is killed.
constexpr int kStageEndMilliseconds = 10000;
constexpr const char* kReportVariable = "FFREPORT=";

// The signals the writer stage gets back at their defaults, whatever ffvantor does with them. The
// stop signals among them stay blocked (StopSignals::Stops): ffmpeg would take one as a request to
// finish its output early, and a stop sent to the whole process group (Ctrl-C in a terminal) would
// reach it before ffvantor could kill it. ffvantor alone decides: it kills the writer stage on a
// stop, or lets it finish once every frame is handed over.
constexpr int kDefaultSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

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

// One unread byte waits on ffvantor's end of the hand-over. Should ffvantor end without reading it
// (killed, crashed), the system resets the connection rather than ending it, and the writer stage
// (run with -xerror) stops on that error without finishing the output: it finishes only on the
// clean end of input that ffvantor makes, the byte read, once every frame is in.
constexpr char kUnfinishedMark = 'x';

// The connection the encoded movie goes through: ffvantor's end and the writer stage's input.
bool MakeHandOver(UniqueFd& ours, UniqueFd& theirs) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    ours = UniqueFd(ends[0]);
    theirs = UniqueFd(ends[1]);
    if (!KeepAboveStandardDescriptors(ours) || !KeepAboveStandardDescriptors(theirs))
        return false;
    // Whole frames go through in fewer wake-ups; a system that refuses still works.
    const int bytes = 1 << 20;
    setsockopt(ours.Get(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    ssize_t sent;
    do {
        sent = send(theirs.Get(), &kUnfinishedMark, 1, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

// Takes the mark off ffvantor's end, so that closing it ends the writer stage's input cleanly.
bool ClearUnfinishedMark(int ours) {
    char mark = 0;
    ssize_t got;
    do {
        got = recv(ours, &mark, 1, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    return got == 1 && mark == kUnfinishedMark;
}

} // namespace

WriterStage::WriterStage(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                         std::string label, StopSignals& signals)
    : ffmpeg_(ffmpeg), arguments_(arguments), label_(std::move(label)), signals_(signals),
      watch_(signals) {}

void WriterStage::Say(const std::string& text) const {
    SayError(label_ + ": " + text);
}

int WriterStage::Start(const std::optional<std::string>& report) {
    UniqueFd packetsRead;
    if (!MakeHandOver(packetsWrite_, packetsRead)) {
        Say("cannot connect to the writer stage: " + SystemErrorText(errno));
        return 1;
    }
    ChildLaunch launch;
    launch.argv = {ffmpeg_};
    launch.argv.insert(launch.argv.end(), arguments_.begin(), arguments_.end());
    launch.environment = StageEnvironment(report);
    launch.input = packetsRead.Get();
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (const int signal : kDefaultSignals)
        launch.actions.emplace_back(signal, defaults);
    launch.mask = signals_.Stops();
    std::string error;
    if (!writer_.Start(launch, error)) {
        Say(error);
        return 127;
    }
    return 0;
}

int WriterStage::Run(
    const std::optional<std::string>& report,
    const std::function<bool(StageMovieWriter& movie, std::string& error)>& encode) {
    if (const int failed = Start(report))
        return failed;
    StageMovieWriter movie;
    std::string error;
    if (!encode(movie, error))
        return Fail(error);
    return Conclude(movie);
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
    bool ended = false;
    writer_.LetFinish([&] {
        ended = ClearUnfinishedMark(packetsWrite_.Get());
        if (ended)
            packetsWrite_.Reset();
    });
    if (!ended) {
        writerFailed_ = false; // left running, it must not finish the output
        return Fail(std::string("cannot end the hand-over to the writer stage: ") +
                    SystemErrorText(errno));
    }
    if (writer_.Wait() != 0)
        return ExitWithWriter();
    return 0;
}

int WriterStage::ExitWithWriter() const {
    Say("writing the file failed: ffmpeg ended with exit code " +
        std::to_string(writer_.ExitCode()));
    return writer_.ExitCode();
}

StagesSettings::StagesSettings() {
    // A closed pipe is an error to report, never a signal that ends ffvantor.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previousPipeAction_);
    // Frames of several megabytes come and go many times a second. Left to itself, the allocator
    // hands each back to the system and the next one is faulted in page by page, which costs
    // more than encoding a flat frame: they stay in the heap instead.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The libraries say what went wrong in their own words too; their notes stay out.
    av_log_set_level(AV_LOG_ERROR);
}

StagesSettings::~StagesSettings() {
    sigaction(SIGPIPE, &previousPipeAction_, nullptr);
}

} // namespace tvx::ffvantor
