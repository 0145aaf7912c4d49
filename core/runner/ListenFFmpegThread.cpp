#include "core/runner/ListenFFmpegThread.h"

#include "core/host/FormatApiError.h"
#include "core/host/qmErrorHandler.h"
#include "core/runner/MuxingDialog.h"
#include "platform/ChildProcess.h"
#include "platform/PollUntil.h"
#include "platform/SplitCommandLine.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

namespace {

// Line numbers that identify each failing call in a report.
constexpr int kLineThreadCreate = 107;
constexpr int kLineCloseFeeding = 150;
constexpr int kLineReadFile = 230;
constexpr int kLineNotEnabled = 358;
constexpr int kLineInputPipe = 371;
constexpr int kLineErrorPipe = 399;
constexpr int kLineCreateProcess = 469;
constexpr int kLineWriteFile = 598;
constexpr int kLineWriteIterations = 605;
constexpr int kLineCloseInput = 633;
constexpr int kLineCloseError = 695;

// How much of the encoder's last words goes into a report of its failure.
constexpr size_t kReportedOutputTail = 2000;
// How long what the child left behind may still hold its output once the child is gone, after a
// bound; and after a normal end, before it is ended. A reader whose output nothing holds any more
// is waited for however late the system runs it.
constexpr std::chrono::milliseconds kReaderGrace{250};
constexpr std::chrono::milliseconds kLeftoverGrace{3000};
// Once the left-behind processes are killed, how long the reader may take to see the end before
// it stops waiting for it (a process that left the group can hold the output for ever).
constexpr std::chrono::milliseconds kAbandonWait{1000};
// The reader waits for output in slices of this length, so that it can be told to give up.
constexpr std::chrono::milliseconds kReadSlice{100};
// How often a child that is waited for is checked for signs of work.
constexpr std::chrono::milliseconds kActivityCheck{2000};
// While the mux runs on the main thread, the progress window is served this often.
constexpr std::chrono::milliseconds kPumpInterval{50};

// What ffmpeg prints when it could not finish its output file, and then exits 0 all the same
// (unless told -xerror): a file without its end (a movie without its movie box) is no render.
constexpr const char* kUnfinishedOutputTexts[] = {
    "Error writing trailer of ",
    "Error closing file ",
    "Nothing was written into output file ",
};

bool IsBlank(wxUniChar c) {
    return c == ' ' || c == '\t';
}

} // namespace

ListenFFmpegThread::ListenFFmpegThread(const qmErrorHandler& errorHandler)
    : errorHandler(std::make_unique<qmErrorHandler>(errorHandler)) {}

ListenFFmpegThread::~ListenFFmpegThread() {
    Teardown();
    progressWindow.reset();
    if (!readerFinished.load())
        CloseListenHandle();
    // A child still running here is killed and reaped by its owner.
    child.reset();
}

void ListenFFmpegThread::Teardown() {
    if (!readerThread.joinable())
        return;
    // Destroyed without a proper stop (a session torn down after an error): the child gets a
    // bounded time to end, then it is killed, so the reader sees the end of its output.
    stopRequest = true;
    const auto deadline = std::chrono::steady_clock::now() + kTeardownWait;
    if (child) {
        child->CloseInput();
        if (!child->Wait(kTeardownWait)) {
            child->KillAndReap();
            killedPastBound = true;
        }
        exitCode = child->ExitCode();
    }
    inputClosed = true;
    if (!JoinReader(deadline)) {
        killedPastBound = true;
        leftOutputOpen = true;
    }
    joined = true;
}

bool ListenFFmpegThread::JoinReader(std::chrono::steady_clock::time_point deadline) {
    if (!readerThread.joinable())
        return true;
    bool inTime = true;
    if (child) {
        // The reader ends at the end of the child's standard error, which a process the child
        // started can hold open long after the child itself is gone. Once nothing holds it, the
        // reader only has to be run to read the rest: on a busy machine that may take seconds,
        // and the child's last words (a probe's banner) must not be lost to it.
        auto readerWillEnd = [this](std::chrono::milliseconds bound) {
            return tvx::PollUntil(
                bound, [this] { return readerFinished.load() || child->ErrorWritersGone(); });
        };
        const auto untilDeadline = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!readerWillEnd(std::max(untilDeadline, kReaderGrace))) {
            child->KillGroup();
            inTime = false;
            if (!readerWillEnd(kAbandonWait))
                abandonReading = true;
        }
    }
    readerThread.join();
    return inTime;
}

void ListenFFmpegThread::Report(const wxString& text) {
    errorHandler->Error(text);
}

void ListenFFmpegThread::ReportApi(const char* name, int line, int errorCode) {
    std::string text = FormatApiError(name, line, errorCode);
    if (text.empty())
        text = std::string(name) + " failed (error " + std::to_string(errorCode) + ", line " +
               std::to_string(line) + ")";
    errorHandler->Error(text);
}

bool ListenFFmpegThread::StartListening() {
    const bool childStarted = LaunchThread_OS();
    if (!childStarted)
        return true;
    // Set before the thread starts: a child that ends at once lets the reader finish first.
    inputClosed = false;
    readerFinished = false;
    try {
        readerThread = std::thread(&ListenFFmpegThread::ListenLoop, this);
    } catch (const std::system_error& error) {
        inputClosed = true;
        readerFinished = true;
        ReportApi("Thread Create", kLineThreadCreate, error.code().value());
        // Nobody would read what it says: end the child now.
        child.reset();
        return true;
    }
    launched = true;
    return false;
}

bool ListenFFmpegThread::LaunchThread_OS() {
    if (!enabled) {
        ReportApi("LaunchThread_OS Enable is false", kLineNotEnabled, 0);
        return false;
    }
    if (child) {
        Report("LaunchThread_OS: this encoder process was already started\n");
        return false;
    }
    if (commandLine.length() > kMaxCommandLength) {
        Report(wxString::Format("The encoder command line is too long (%zu characters, at most "
                                "%zu): the encoder was not started.\n",
                                commandLine.length(), kMaxCommandLength));
        return false;
    }
    const std::vector<std::string> argv = tvx::SplitCommandLine(commandLine.utf8_string());
    // Only a full path is started: a bare name would run whatever the current folder holds.
    if (argv.empty() || argv.front().empty() || argv.front().front() != '/') {
        ReportApi("CreateProcessW", kLineCreateProcess, ENOENT);
        return false;
    }
    // A runner that already failed does not go on, and starts nothing only to end it again.
    if (errorHandler->HasError())
        return false;
    auto started = std::make_unique<tvx::ChildProcess>();
    tvx::ChildProcess::StartStep step;
    if (!started->Start(argv, step)) {
        const int error = errno;
        switch (step) {
        case tvx::ChildProcess::StartStep::InputPipe:
            ReportApi("CreatePipe", kLineInputPipe, error);
            break;
        case tvx::ChildProcess::StartStep::ErrorPipe:
            ReportApi("CreatePipe", kLineErrorPipe, error);
            break;
        default:
            ReportApi("CreateProcessW", kLineCreateProcess, error);
            break;
        }
        return false;
    }
    child = std::move(started);
    return true;
}

bool ListenFFmpegThread::WriteToEncoder(const void* bytes, uint32_t byteCount,
                                        uint32_t& bytesWritten, uint64_t bytesFollowing) {
    const auto* position = static_cast<const char*>(bytes);
    uint64_t remaining = byteCount;
    // A large write lends all but its last pipe-full to the child instead of copying it (a frame
    // is read once, by the child, instead of twice). The copied tail only fits into the pipe
    // once the child has read every lent byte, so when the run of writes ends nothing of the
    // caller's memory is referenced any more and the host may reuse it. A piece followed by a
    // pipe-full or more of the same run is lent whole.
    const uint64_t capacity = child && !inputClosed ? child->InputCapacity() : 0;
    const uint64_t run = uint64_t{byteCount} + bytesFollowing;
    const uint64_t lendable =
        capacity > 0 && run > capacity ? std::min<uint64_t>(byteCount, run - capacity) : 0;
    uint64_t calls = 0;
    uint64_t lastChunk = 0;
    uint64_t lastDone = 0;
    bool ok = true;
    int error = 0;
    while (remaining > 0 && calls < kMaxWriteCalls && ok) {
        lastChunk = std::min<uint64_t>(remaining, kWriteChunk);
        size_t done = 0;
        if (child && !inputClosed) {
            const bool lend = byteCount - remaining + lastChunk <= lendable;
            ok = lend ? child->LendAll(position, lastChunk, done, writeStallLimit)
                      : child->WriteAll(position, lastChunk, done, writeStallLimit);
            error = errno;
        } else {
            ok = false;
            error = EBADF;
        }
        ++calls;
        lastDone = done;
        position += done;
        remaining -= done;
    }
    bytesWritten = static_cast<uint32_t>(byteCount - remaining);
    if (!ok) {
        std::string name = "WriteFile";
        if (!errorHandler->HasError()) {
            switch (error) {
            case EPIPE:
                name += " ERROR_BROKEN_PIPE";
                break;
            case EFAULT:
                name += " ERROR_NOACCESS";
                break;
            case ENOMEM:
            case ENOBUFS:
                name += wxString::Format(" ERROR_NO_SYSTEM_RESOURCES (%lu,%lu,%lu,%llu,%llu,%llu) ",
                                         static_cast<unsigned long>(byteCount),
                                         static_cast<unsigned long>(bytesWritten),
                                         static_cast<unsigned long>(lastChunk),
                                         static_cast<unsigned long long>(calls),
                                         static_cast<unsigned long long>(byteCount - remaining),
                                         static_cast<unsigned long long>(lastDone))
                            .utf8_string();
                break;
            case ETIMEDOUT:
                name += " ERROR_ENCODER_STOPPED_READING";
                break;
            default:
                break;
            }
        }
        name += "\n";
        ReportApi(name.c_str(), kLineWriteFile, error);
        return false;
    }
    // Only a write that still had bytes left when the calls ran out failed; a write that
    // finished on its last allowed call is complete.
    if (remaining > 0) {
        ReportApi(wxString::Format("Error while writing, iteration = %llu ",
                                   static_cast<unsigned long long>(calls))
                      .utf8_string()
                      .c_str(),
                  kLineWriteIterations, 0);
        return false;
    }
    return !errorHandler->HasError();
}

bool ListenFFmpegThread::WaitForChild(std::optional<std::chrono::milliseconds> bound) {
    const bool pump = showProgress && wxTheApp && wxThread::IsMain();
    if (!pump)
        return child->Wait(bound);
    // The mux runs while the main thread waits here: serve the progress window meanwhile.
    const auto deadline = bound ? std::chrono::steady_clock::now() + *bound
                                : std::chrono::steady_clock::time_point::max();
    for (;;) {
        PumpEventsWhileWaiting();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return child->Wait(std::chrono::milliseconds(0));
        const auto slice =
            std::min<std::chrono::steady_clock::duration>(kPumpInterval, deadline - now);
        if (child->Wait(std::chrono::duration_cast<std::chrono::milliseconds>(slice)))
            return true;
    }
}

void ListenFFmpegThread::PumpEventsWhileWaiting() {
    if (!wxTheApp)
        return;
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

bool ListenFFmpegThread::EndInput() {
    if (!enabled || !launched || joined)
        return true;
    if (!inputClosed && !inputCloseFailed && child && child->InputOpen()) {
        // Flushing a pipe has nothing to do here; closing it tells the encoder the input ended.
        if (!child->CloseInput()) {
            ReportApi("CloseHandle", kLineCloseInput, errno);
            ReportApi("Could not close feeding thread ", kLineCloseFeeding, 0);
            inputCloseFailed = true;
            return false;
        }
    }
    if (!inputCloseFailed)
        inputClosed = true;
    return !inputCloseFailed;
}

bool ListenFFmpegThread::StopListening() {
    if (!enabled || !launched || joined)
        return true;
    if (!EndInput())
        return false;

    // A normal end waits as long as the encoder works: a finished render is never killed, but a
    // child that went quiet is hung. After an error or a cancel, or where the caller set a bound,
    // the wait is bounded.
    std::optional<std::chrono::milliseconds> bound = exitWaitLimit;
    if (stopRequest.load())
        bound = bound ? std::min(*bound, kTeardownWait) : kTeardownWait;
    bool killed = false;
    bool hung = false;
    if (child) {
        if (bound) {
            if (!WaitForChild(bound)) {
                child->KillAndReap();
                killed = true;
            }
        } else if (!WaitWhileWorking()) {
            child->KillAndReap();
            hung = true;
        }
    }
    // The child is gone: what is left of its output is read at once. After a normal end, processes
    // it left behind holding that output get a short grace and are then ended; the render they
    // would hold up is complete.
    const auto readerDeadline =
        std::chrono::steady_clock::now() + (bound ? std::chrono::milliseconds(0) : kLeftoverGrace);
    leftOutputOpen = !JoinReader(readerDeadline);
    // Where the wait was bounded, what the child left behind holding its output was killed too.
    const bool leftoverKilled = leftOutputOpen && bound && !killed;
    if (killed || leftoverKilled)
        killedPastBound = true;
    endedAsHung = hung;
    joined = true;
    if (child)
        exitCode = child->ExitCode();
    if (showProgress)
        PumpEventsWhileWaiting();

    const wxString who = title.empty() ? wxString("ffvantor") : "ffvantor (" + title + ")";
    if (hung) {
        Report(wxString::Format("%s neither wrote anything nor used the processor for %lld s after "
                                "its input ended: it was stopped as hung.\n",
                                who, static_cast<long long>(quietLimit.count() / 1000)) +
               OutputTail());
        return false;
    }
    if (killed) {
        Report(wxString::Format("%s did not end within %lld ms and was stopped.\n", who,
                                static_cast<long long>(bound ? bound->count() : 0)) +
               OutputTail());
        return false;
    }
    if (leftoverKilled) {
        Report(wxString::Format("%s ended, but a process it left behind kept its output open: "
                                "that process was stopped.\n",
                                who) +
               OutputTail());
        return false;
    }
    if (exitCode && *exitCode != 0) {
        Report(wxString::Format("%s ended with exit code %d.\n", who, *exitCode) + OutputTail());
        return false;
    }
    if (!UnfinishedOutputLine(AllOutput()).empty()) {
        Report(wxString::Format("%s did not finish writing its file %s.\n", who, outputPath) +
               OutputTail());
        return false;
    }
    return true;
}

wxString ListenFFmpegThread::UnfinishedOutputLine(const wxString& output) {
    for (const char* text : kUnfinishedOutputTexts) {
        const size_t at = output.find(text);
        if (at == wxString::npos)
            continue;
        const size_t lineStart = output.find_last_of("\r\n", at);
        const size_t start = lineStart == wxString::npos ? 0 : lineStart + 1;
        const size_t end = output.find_first_of("\r\n", at);
        return output.Mid(start, end == wxString::npos ? wxString::npos : end - start);
    }
    return wxString();
}

wxString ListenFFmpegThread::AllOutput() const {
    wxString all;
    std::lock_guard lock(outputMutex);
    for (const wxString& line : outputLines)
        all += line;
    return all;
}

std::chrono::steady_clock::time_point ListenFFmpegThread::LastOutputTime() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(lastOutputAt.load()));
}

bool ListenFFmpegThread::WaitWhileWorking() {
    auto lastActivity = std::chrono::steady_clock::now();
    std::optional<std::chrono::nanoseconds> lastCpu = child->GroupCpuTime();
    for (;;) {
        if (WaitForChild(std::min(kActivityCheck, quietLimit)))
            return true;
        const auto now = std::chrono::steady_clock::now();
        const std::optional<std::chrono::nanoseconds> cpu = child->GroupCpuTime();
        // Where the system cannot tell the processor time, nothing proves the child idle.
        if (!cpu || cpu != lastCpu)
            lastActivity = now;
        lastCpu = cpu;
        lastActivity = std::max(lastActivity, LastOutputTime());
        if (now - lastActivity >= quietLimit)
            return false;
    }
}

wxString ListenFFmpegThread::OutputTail() const {
    wxString all = AllOutput();
    if (all.length() > kReportedOutputTail) {
        all = all.Right(kReportedOutputTail);
        const size_t lineStart = all.find('\n');
        if (lineStart != wxString::npos && lineStart + 1 < all.length())
            all = all.Mid(lineStart + 1);
    }
    return all;
}

void ListenFFmpegThread::ListenLoop() {
    ShowProgressWindow();
    char readBuffer[kReadBufferSize];
    bool readOk = true;
    do {
        wxString chunk;
        // Waits in slices, so that a stop can give up on an output that a process the child left
        // behind holds open.
        ptrdiff_t n = 0;
        int error = 0;
        if (beforeEachRead)
            beforeEachRead();
        do {
            n = child->ReadError(readBuffer, kReadBufferSize - 1, kReadSlice);
            error = errno;
        } while (n < 0 && error == EAGAIN && !abandonReading.load());
        if (n > 0) {
            bytesRead = static_cast<uint32_t>(n);
            lastOutputAt = std::chrono::steady_clock::now().time_since_epoch().count();
            chunk = decoder.Decode(readBuffer, static_cast<size_t>(n));
        } else {
            bytesRead = 0;
            readOk = false;
            // The end of the child's output, normally because it exited. Bytes of a character
            // it never finished are shown as one replacement character.
            chunk = decoder.Flush();
            if (n < 0 && error != EAGAIN)
                ReportApi("ReadFile", kLineReadFile, error);
        }
        lastChunk = chunk;
        if (chunkCount > 0 && readOk)
            ParseProgress(chunk);
        if (!chunk.empty())
            AppendOutput(chunk);
        ++chunkCount;
    } while (readOk && !stopRequest.load());
    CloseListenHandle();
}

std::optional<int64_t> ListenFFmpegThread::ParseProgressFrame(const wxString& chunk) {
    const size_t frameAt = chunk.find("frame=");
    if (frameAt == wxString::npos)
        return std::nullopt;
    const size_t after = frameAt + 6;
    if (chunk.find("fps=", after) == wxString::npos && chunk.find("QP=", after) == wxString::npos)
        return std::nullopt;
    size_t i = after;
    while (i < chunk.length() && IsBlank(chunk[i]))
        ++i;
    if (i >= chunk.length() || chunk[i] < '0' || chunk[i] > '9')
        return -1;
    int64_t value = 0;
    constexpr int64_t kCap = int64_t(1) << 40;
    for (; i < chunk.length() && chunk[i] >= '0' && chunk[i] <= '9'; ++i)
        value = std::min(kCap, value * 10 + (static_cast<int>(chunk[i].GetValue()) - '0'));
    return value;
}

int ListenFFmpegThread::ProgressGaugeValue(int64_t frame, int32_t frameTotal, int range) {
    if (frameTotal <= 0 || range <= 0)
        return 0;
    const int64_t value = frame * 7 * range / (int64_t(frameTotal) * 8);
    return static_cast<int>(std::clamp<int64_t>(value, 0, range));
}

void ListenFFmpegThread::ParseProgress(const wxString& chunk) {
    const std::optional<int64_t> frame = ParseProgressFrame(chunk);
    if (!frame)
        return;
    lastProgressFrame = *frame;
    if (!showProgress || !wxTheApp)
        return;
    // The window lives on the main thread: the new position goes there as a message.
    const bool pulse = frameTotal == 0;
    const int value = pulse ? 0 : ProgressGaugeValue(*frame, frameTotal, 1000);
    CallAfter([this, value, pulse] { UpdateProgressOnMain(value, pulse); });
}

void ListenFFmpegThread::AppendOutput(const wxString& chunk) {
    std::lock_guard lock(outputMutex);
    outputLines.push_back(chunk);
}

std::vector<wxString> ListenFFmpegThread::GetOutputLines() const {
    std::lock_guard lock(outputMutex);
    return outputLines;
}

bool ListenFFmpegThread::HasOutputLines() const {
    std::lock_guard lock(outputMutex);
    return !outputLines.empty();
}

void ListenFFmpegThread::CloseListenHandle() {
    if (child && child->ErrorOpen() && !child->CloseError())
        ReportApi("CloseHandle", kLineCloseError, errno);
    readerFinished = true;
}

void ListenFFmpegThread::ShowProgressWindow() {
    if (!wxTheApp || !showProgress)
        return;
    if (wxThread::IsMain())
        CreateProgressWindowOnMain();
    else
        CallAfter([this] { CreateProgressWindowOnMain(); });
}

void ListenFFmpegThread::CreateProgressWindowOnMain() {
    progressWindow.reset();
    if (showProgress && wxTheApp)
        progressWindow =
            std::make_unique<MuxingDialog>(wxString::Format("Tessavox %s...", progressLabel));
}

void ListenFFmpegThread::UpdateProgressOnMain(int gaugeValue, bool pulse) {
    if (!progressWindow)
        return;
    if (pulse)
        progressWindow->Pulse();
    else
        progressWindow->SetValue(gaugeValue);
}
