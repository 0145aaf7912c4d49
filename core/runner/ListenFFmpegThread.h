#pragma once

// One encoder child process: its command line, the pipes to its standard input and from its
// standard error, the reader thread that collects what it says, and the mux progress window.
//
// Threads: the caller's thread constructs, launches, writes, stops and destroys; one reader
// thread reads the child's standard error. The reader touches no window: it posts progress to
// the main thread, or drops it when no toolkit application runs.

#include "core/runner/Utf8StreamDecoder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <wx/event.h>
#include <wx/string.h>

class MuxingDialog;
class qmErrorHandler;

namespace tvx {
class ChildProcess;
}

class ListenFFmpegThread : public wxEvtHandler {
public:
    // The most bytes one write to the child's input carries. Writes go from the caller's memory
    // to the pipe: the runner keeps no copy of a frame.
    static constexpr uint32_t kWriteChunk = 65536;
    static constexpr uint64_t kMaxWriteCalls = 50000;
    // The longest command line the encoder is started with, in characters.
    static constexpr size_t kMaxCommandLength = 4095;
    static constexpr size_t kReadBufferSize = 2048;
    // After an error or a cancel the child gets this long to exit before it is killed.
    static constexpr std::chrono::milliseconds kTeardownWait{3000};
    // A child that takes no input for this long has stopped reading: the write fails instead
    // of hanging the host.
    static constexpr std::chrono::milliseconds kDefaultWriteStallLimit{120000};
    // A child whose input has ended and that for this long neither says anything nor uses the
    // processor (it and what it started) is hung: it is ended instead of waited for forever.
    static constexpr std::chrono::milliseconds kDefaultQuietLimit{60000};

    // Keeps a copy of errorHandler: every report of this runner goes to the copy.
    explicit ListenFFmpegThread(const qmErrorHandler& errorHandler);
    ~ListenFFmpegThread() override;
    ListenFFmpegThread(const ListenFFmpegThread&) = delete;
    ListenFFmpegThread& operator=(const ListenFFmpegThread&) = delete;

    // Starts the child and its reader thread. Returns true when it FAILED (reported through the
    // runner's error handler).
    bool StartListening();
    // Writes byteCount bytes to the child's standard input in blocks of kWriteChunk.
    // Returns true when every byte went out and the runner holds no error; bytesWritten tells how
    // far it got either way. bytesFollowing says how many bytes the caller writes next from memory
    // it keeps unchanged until then (the rest of a frame written in pieces): bytes at least a
    // pipe-full ahead of the end of that run may be lent to the child rather than copied.
    bool WriteToEncoder(const void* bytes, uint32_t byteCount, uint32_t& bytesWritten,
                        uint64_t bytesFollowing = 0);
    // Closes the child's standard input, waits for the child and joins the reader. Waits as
    // long as the child works (a child quiet for quietLimit is hung and ended) unless stopRequest
    // is set or exitWaitLimit is given: then the wait is bounded and the child killed past it.
    // Once the child is gone, the reader reads what is left however late the system runs it;
    // whatever the child left behind holding its standard error gets a short grace and is then
    // ended. Returns true on success, including when there was nothing to do; false when closing
    // failed or the child did not end well (non-zero exit, killed, hung, or an exit 0 after
    // saying it could not finish its file), which is then reported through the runner's error
    // handler.
    bool StopListening();
    // Closes the child's standard input only, so that the encoder finishes its file while the
    // caller ends other children; StopListening then waits for it. False when closing failed,
    // reported through the runner's error handler (StopListening then fails without waiting).
    bool EndInput();
    // Closes the runner's end of the child's standard error (reader thread).
    void CloseListenHandle();
    // Asks the main thread to (re)create the progress window when showProgress is set and a
    // toolkit application exists.
    void ShowProgressWindow();

    // What the reader has collected so far, safe to call while it still runs.
    std::vector<wxString> GetOutputLines() const;
    bool HasOutputLines() const;
    // The runner's own error handler (its copy).
    qmErrorHandler& GetErrorHandler() { return *errorHandler; }
    const qmErrorHandler& GetErrorHandler() const { return *errorHandler; }

    bool IsLaunched() const { return launched; }
    bool IsInputClosed() const { return inputClosed; }
    bool IsJoined() const { return joined; }
    bool IsReaderFinished() const { return readerFinished.load(); }
    // The child's exit code once it has been reaped (128 + signal number when a signal ended it).
    std::optional<int> GetExitCode() const { return exitCode; }
    // The child did not end within the bound of StopListening and was killed, or, once it had
    // ended, what it left behind holding its output was.
    bool WasKilled() const { return killedPastBound; }
    // The child ended, but something it left behind kept its output open past the grace it got
    // and was ended (the reader itself, however late the system runs it, is never cut short).
    bool LeftOutputOpen() const { return leftOutputOpen; }
    // The child went quiet after its input ended and was ended as hung.
    bool WasHung() const { return endedAsHung; }
    // Progress the reader parsed from "frame=" lines: the last frame number, -1 before any.
    int64_t GetLastProgressFrame() const { return lastProgressFrame.load(); }
    MuxingDialog* GetProgressWindow() const { return progressWindow.get(); }

    // The frame number of a progress chunk ("frame=", then "fps=" or "QP=" after it): the
    // number after "frame=", -1 when no digit follows; empty for a chunk without progress.
    static std::optional<int64_t> ParseProgressFrame(const wxString& chunk);
    // The line of an encoder's output that says it could not finish its output file (ffmpeg
    // exits 0 after it); empty when there is none.
    static wxString UnfinishedOutputLine(const wxString& output);
    // The gauge position for a frame: seven eighths of range at the last frame, computed
    // without overflow and kept within 0..range.
    static int ProgressGaugeValue(int64_t frame, int32_t frameTotal, int range);

    // Set by the owner before StartListening.
    bool enabled = false;
    bool showProgress = false;
    wxString commandLine;
    wxString title;
    wxString outputPath;
    wxString reportPath;
    wxString commandPrefix;
    int32_t frameTotal = 0;
    wxString progressLabel;
    // Bound for the wait in StopListening even without a stop request (the probe uses it for an
    // executable that never exits). Empty: a normal end waits as long as the child works.
    std::optional<std::chrono::milliseconds> exitWaitLimit;
    std::chrono::milliseconds writeStallLimit = kDefaultWriteStallLimit;
    std::chrono::milliseconds quietLimit = kDefaultQuietLimit;
    // Asks the reader loop to end after its current read, and makes every wait bounded.
    std::atomic<bool> stopRequest{false};
    // Runs on the reader thread before each read of the child's output; empty by default. A test
    // stands in with it for a reader that a busy machine runs late.
    std::function<void()> beforeEachRead;

private:
    // Creates the pipes and the child, for StartListening only. Unlike StartListening it answers
    // true when it SUCCEEDED: every step went well and the runner's error handler holds no error.
    [[nodiscard]] bool LaunchThread_OS();
    void ListenLoop();
    void ParseProgress(const wxString& chunk);
    void AppendOutput(const wxString& chunk);
    void Report(const wxString& text);
    void ReportApi(const char* name, int line, int errorCode);
    // Waits for the child, bounded or not; false when the bound passed (the child still runs).
    bool WaitForChild(std::optional<std::chrono::milliseconds> bound);
    // Waits for the child as long as it writes to its standard error or uses the processor;
    // false when it stayed quiet for quietLimit (the child still runs).
    bool WaitWhileWorking();
    std::chrono::steady_clock::time_point LastOutputTime() const;
    // Joins the reader. Whatever the child left running that still holds its standard error open
    // is killed at the deadline, and the reader stops waiting for an end of output that never
    // comes; false when that had to happen.
    bool JoinReader(std::chrono::steady_clock::time_point deadline);
    wxString AllOutput() const;
    wxString OutputTail() const;
    void Teardown();
    // Main-thread side of the progress window.
    void CreateProgressWindowOnMain();
    void UpdateProgressOnMain(int gaugeValue, bool pulse);
    void PumpEventsWhileWaiting();

    std::unique_ptr<qmErrorHandler> errorHandler;
    std::unique_ptr<tvx::ChildProcess> child;
    std::thread readerThread;
    std::unique_ptr<MuxingDialog> progressWindow;

    bool launched = false;
    bool inputClosed = true;
    bool inputCloseFailed = false;
    bool joined = false;
    std::atomic<bool> readerFinished{true};
    std::optional<int> exitCode;
    bool killedPastBound = false;
    bool leftOutputOpen = false;
    bool endedAsHung = false;
    // Set when the reader must stop waiting for the child's output to end.
    std::atomic<bool> abandonReading{false};
    // When the reader last got something from the child (steady clock ticks).
    std::atomic<std::chrono::steady_clock::rep> lastOutputAt{0};

    mutable std::mutex outputMutex;
    std::vector<wxString> outputLines;
    wxString lastChunk;
    uint32_t bytesRead = 0;
    int32_t chunkCount = 0;
    std::atomic<int64_t> lastProgressFrame{-1};
    tvx::Utf8StreamDecoder decoder;
};
