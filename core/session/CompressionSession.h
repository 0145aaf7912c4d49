#pragma once

// The encode of one render, that is of one output file: launches up to three encoder children
// (video, audio, mux), feeds them, and resolves the temporary files and the encode log at the
// end. The host adapter creates it, installs it in its tvxHost (which owns it), binds the host,
// sets the output path, launches it, writes frames and audio, ends it and lets the host free it.
//
// Runs entirely on the host's calling thread; only the runners' reader threads run beside it.

#include "core/session/FrameConversion.h"
#include "platform/FileReservation.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>
#include <wx/string.h>

class ListenFFmpegThread;
class TestFFmpeg;
namespace tvx {
class OutputClaim;
}
class qmErrorHandler;
class tvxHost;
class wxCodecInfo;

class CompressionSession {
public:
    static constexpr int kVideo = 0;
    static constexpr int kAudio = 1;
    static constexpr int kMux = 2;
    static constexpr int kRunnerCount = 3;

    // The adapters hand over the host's main window as they make the session; it is not kept:
    // the one window a render shows, the mux's progress window, has no parent.
    explicit CompressionSession(void* hostWindow = nullptr);
    ~CompressionSession();
    CompressionSession(const CompressionSession&) = delete;
    CompressionSession& operator=(const CompressionSession&) = delete;

    // Life and launch.
    void AttachHost(tvxHost* host);
    void SetOutputPath(wxCodecInfo* settings, const wxString& hostPath);
    // Returns true when the launch FAILED.
    bool LaunchCodec();
    void ReportSessionError();
    void LogAndReport(const wxString& text);
    static wxString JoinOptions(const std::vector<wxString>& items, const wxString& prefix,
                                const wxString& separator);

    // Audio process: built and started at launch. Returns true when it FAILED.
    bool LaunchCompression();
    wxString GetAudioInputPath() const;
    // Hands the bytes to the video (0) or audio (1) process; does nothing before the launch.
    // False when they did not all go out, reported with the encoder's reason. bytesFollowing:
    // see ListenFFmpegThread::WriteToEncoder.
    bool WriteCompression(const void* bytes, uint32_t byteCount, int processIndex,
                          uint64_t bytesFollowing = 0);
    void FinishAudio(bool countHostFrames);

    // Frame path: every frame is described, then written as many times as the host repeats it.
    void PrepareFrameConversion(int32_t width, int32_t height, int64_t inputRowBytes,
                                int32_t repeatCount, const uint8_t* pixels, bool bottomUp,
                                bool encoderMayFlip, FramePixelKind kind);
    void UpdatePxConv(int32_t width, int32_t height, int64_t rowBytes, const uint8_t* pixels);
    bool WriteFrames();

    // Video process: built and started at the first frame. Returns true when it FAILED.
    bool LaunchVideoCompression();

    // End of render.
    void EndCompression();
    void CloseEncoderInputs();
    void DeleteTemporaryFiles();
    void WriteEncodeLog();
    // 0, or the system error of the first write that failed (the writing stops there).
    static int WriteLinesToFile(std::FILE* file, const std::vector<wxString>& lines,
                                bool newlineFirst);

    qmErrorHandler& ErrorHandler() { return *errorHandler; }
    const qmErrorHandler& ErrorHandler() const { return *errorHandler; }
    ListenFFmpegThread* Runner(int index) { return runners[size_t(index)].get(); }
    const ListenFFmpegThread* Runner(int index) const { return runners[size_t(index)].get(); }
    bool HasError() const;

    // --- Fields the adapters and the command-line builders read and set. ---
    tvxHost* host = nullptr;              // not owned
    wxCodecInfo* codecSettings = nullptr; // not owned: the adapter owns it
    bool running = false;
    bool outputReady = false;
    std::vector<wxString> logLines;
    wxString encodeLogPath;
    bool writeLog = false;
    bool muxNeeded = false;
    int32_t framesWritten = 0;
    wxString reportStem;
    wxString outputPath;
    wxString outputFolder;
    wxString outputExtension;
    wxString projectPath;
    uint64_t audioSamplesDelivered = 0;
    bool noAudioArrived = false;
    // The user stopped the render; set by the adapter before EndCompression. A render stopped
    // before its first frame has nothing to keep and has not failed.
    bool stoppedByUser = false;
    wxString audioInputPart;
    wxString extraAudioOptions;
    wxString audioMaps;
    wxString audioLayoutOption;
    wxString encoderFolder;
    TestFFmpeg* probe = nullptr; // process-wide, not owned
    wxString quotedVideoOutputPath;
    wxString quotedFinalOutputPath;
    int32_t renderItemId = -1;
    bool logWritten = false;
    bool audioFinished = false;
    int32_t processCount = 0;
    // Frame description and conversion choice, and the adapter's conversion buffer (not owned;
    // frame.renderBufferSize bytes).
    tvx::FrameConversionState frame;
    uint8_t* conversionBuffer = nullptr;

private:
    struct FileStamp {
        bool exists = false;
        std::filesystem::file_time_type writeTime{};
    };

    // Before anything is written: the output's folder takes files, and no other render writes
    // the output. False (with the error reported) when the render must not go on.
    bool ClaimOutput();
    // A file of this render's beside the output: the output's name + `suffix`, fitted to the file
    // system, numbered where a file that is not this render's has the name (a regular file that
    // `replaceable` accepts excepted: this render replaces it), and reserved until the render
    // ends (the reserved file holds `opening`). Empty, with the reason reported, when no such
    // file can be made.
    wxString ReserveDerivedPath(const wxString& suffix, bool fromStem = false,
                                const std::function<bool(const std::string&)>& replaceable = {},
                                std::string_view opening = {});
    // A name this render reserved and still holds: whatever lies there is this render's own.
    bool IsReservedHere(const wxString& path) const;
    // Ends every reservation: a name this render chose and never wrote leaves no file.
    void EndReservations();
    bool ProbeEncoder();
    void BuildCommandPrefixes();
    void ReportRunnerFailure(int index, const wxString& what);
    bool WroteSinceLaunch(int index) const;
    void StampBeforeLaunch(int index);
    tvx::FrameEncodingFlags EncodingFlags() const;
    void DeleteFileQuietly(const wxString& path) const;
    // The text a user reads for a system error code.
    static wxString SystemText(int error);
    // The error box's notice as the encode log stands: where it is once written, why it is not
    // when its writing failed, nothing when the render has no place for a log.
    void SetLogNotice();
    // Writes the whole encode log at `path`; 0, or the system error of the first step that failed.
    int WriteEncodeLogFile(const std::string& path);
    void DeleteFailedLog();
    void DeleteReportFiles();
    void EndStoppedRender();
    // Closes every running encoder's input and waits for it to end. `quietly` (after an error, or
    // when nothing the children wrote is kept): every wait is bounded, a child that does not end
    // is killed, and no exit is reported.
    void EndEncoders(bool quietly);
    void RunMux();
    // No sound arrived in a streaming render: the muxer copies the video alone into the output.
    void CopyVideoToOutput();
    // Runs the mux runner's line to its end; false (reported, partial output deleted) on failure.
    bool RunMuxRunner(const wxString& keptText);
    void RenameVideoToOutput();
    void CheckOutputExists();
    // Why the output an encoder said it finished cannot be played (its end was never written);
    // empty when it is complete.
    wxString UnfinishedOutputText() const;
    void DeleteLeftoverTemporaryFiles();
    void DeleteOutputWrittenHere();
    void TeardownRunners();

    std::unique_ptr<qmErrorHandler> errorHandler;
    std::array<std::unique_ptr<ListenFFmpegThread>, kRunnerCount> runners;
    // Held from the launch to the end of the render: no other render may write the output.
    std::unique_ptr<tvx::OutputClaim> outputClaim;
    // The names of the files this render makes beside its output, held from the moment each was
    // chosen to the end of the render: no other render may choose them.
    std::vector<tvx::FileReservation> reservedFiles;
    // Why the last writing of the encode log failed; empty when it did not.
    wxString logFailure;
    // The user was told once that the log could not be written.
    bool logFailureShown = false;
    // The video's temporary file became the output at the end (no audio arrived).
    bool videoRenamedToOutput = false;
    // The mux runner's line for a streaming render whose sound never came; empty otherwise.
    wxString videoOnlyMuxLine;
    // What lay at each runner's output path before its child started, so that a failed render
    // deletes only what its own children wrote.
    std::array<FileStamp, kRunnerCount> stampsBeforeLaunch;
    // Sample layout of the audio pipe, settled at launch, for the silence padding.
    int audioSampleFormat = 0;
    int audioBytesPerSample = 0;
};
