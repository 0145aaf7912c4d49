#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/session/CompressionSession.h"
#include "core/session/FinishedOutput.h"
#include "core/util/OpenInShell.h"
#include "platform/OutputClaim.h"

#include <system_error>

namespace {

// How much of a failed child's own words the error box repeats; the encode log has them all.
constexpr size_t kEncoderTailChars = 600;

std::filesystem::path FsPath(const wxString& path) {
    return std::filesystem::path(path.utf8_string());
}

bool FileExists(const wxString& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(FsPath(path), error);
}

wxString EncoderTail(const ListenFFmpegThread& runner) {
    wxString output;
    for (const wxString& line : runner.GetOutputLines())
        output += line;
    output.Trim(true);
    if (output.length() > kEncoderTailChars)
        output = wxT("...") + output.Right(kEncoderTailChars);
    return output;
}

} // namespace

void CompressionSession::StampBeforeLaunch(int index) {
    FileStamp stamp;
    const wxString& path = runners[size_t(index)]->outputPath;
    std::error_code error;
    if (FileExists(path)) {
        stamp.exists = true;
        stamp.writeTime = std::filesystem::last_write_time(FsPath(path), error);
    }
    stampsBeforeLaunch[size_t(index)] = stamp;
}

bool CompressionSession::WroteSinceLaunch(int index) const {
    const ListenFFmpegThread* runner = runners[size_t(index)].get();
    if (!runner || !FileExists(runner->outputPath))
        return false;
    // No other render chooses a name this render holds: what lies there is its own.
    if (IsReservedHere(runner->outputPath))
        return true;
    if (!runner->IsLaunched())
        return false;
    const FileStamp& before = stampsBeforeLaunch[size_t(index)];
    if (!before.exists)
        return true;
    // A child that failed before it opened its output left the earlier file as it was.
    std::error_code error;
    return std::filesystem::last_write_time(FsPath(runner->outputPath), error) != before.writeTime;
}

void CompressionSession::DeleteFileQuietly(const wxString& path) const {
    std::error_code error;
    if (!path.empty())
        std::filesystem::remove(FsPath(path), error);
}

void CompressionSession::ReportRunnerFailure(int index, const wxString& what) {
    if (errorHandler->HasError())
        return; // the first failure's reason is the one the user needs
    const ListenFFmpegThread& runner = *runners[size_t(index)];
    wxString text = what;
    // The runner's own report already ends with what the encoder said last.
    const wxString runnerError = wxString::FromUTF8(runner.GetErrorHandler().LastError());
    if (!runnerError.empty()) {
        text += wxT("\n") + runnerError;
    } else {
        const wxString tail = EncoderTail(runner);
        if (!tail.empty())
            text += wxT("\nffvantor said:\n") + tail;
    }
    errorHandler->Error(text.utf8_string());
    ReportSessionError();
}

void CompressionSession::EndCompression() {
    logLines.push_back(
        wxString::Format(wxT("\r\nExported frames count : \t %d\r\nExpected : \t \t %d"),
                         framesWritten, codecSettings ? codecSettings->frameCount : 0));

    const bool launched = running && codecSettings && runners[kVideo];
    if (errorHandler->HasError()) {
        CloseEncoderInputs();
        DeleteTemporaryFiles();
    } else if (launched && stoppedByUser && framesWritten == 0) {
        EndStoppedRender();
    } else if (launched) {
        wxCodecInfo& info = *codecSettings;
        quotedVideoOutputPath.clear();
        quotedFinalOutputPath.clear();

        if (audioSamplesDelivered == 0 && muxNeeded && info.hasAudio) {
            noAudioArrived = true;
            muxNeeded = false;
        } else if (info.audioExported || info.codecKind == kCodecAnimatedGif) {
            muxNeeded = false;
        }

        FinishAudio(false);
        CloseEncoderInputs();

        if (errorHandler->HasError()) {
            // A child failed while it finished: what it wrote is truncated.
            DeleteTemporaryFiles();
        } else if (muxNeeded) {
            RunMux();
        } else if (noAudioArrived) {
            // A streaming file has its movie box in front: only the muxer's copy moves it there.
            if (videoOnlyMuxLine.empty())
                RenameVideoToOutput();
            else
                CopyVideoToOutput();
        } else if (info.audioExported) {
            logLines.push_back(wxT("Audio content generated before video : muxing done with "
                                   "video compression, deleting audio file."));
            if (runners[kAudio]->IsLaunched())
                DeleteFileQuietly(runners[kAudio]->outputPath);
        }
        if (!errorHandler->HasError())
            CheckOutputExists();
        if (!errorHandler->HasError())
            DeleteLeftoverTemporaryFiles();
    }

    if (writeLog || errorHandler->HasError())
        WriteEncodeLog();
    if (host && host->openDirEnd && !outputPath.empty())
        OpenInShell(outputPath, false, false);
    if (!errorHandler->HasError() || logWritten)
        DeleteReportFiles();
    DeleteFailedLog();
    EndReservations();
    // The output is final (or gone): another render may write it now.
    if (outputClaim)
        outputClaim->Release();
}

void CompressionSession::EndStoppedRender() {
    logLines.push_back(wxT("The render was stopped before its first frame: no output file was "
                           "written."));
    // No sound is padded and nothing the children wrote is kept, so how they end is no concern
    // of the user's.
    audioFinished = true;
    EndEncoders(true);
    DeleteTemporaryFiles();
}

void CompressionSession::CloseEncoderInputs() {
    EndEncoders(errorHandler->HasError());
}

void CompressionSession::EndEncoders(bool quietly) {
    if (!quietly) {
        // Every encoder learns that its input ended before the first is waited for: the sound
        // finishes its file while the video does.
        for (auto& runner : runners)
            if (runner)
                runner->EndInput();
    }
    for (int i = 0; i < kRunnerCount; ++i) {
        ListenFFmpegThread* runner = runners[size_t(i)].get();
        if (!runner)
            continue;
        // Bounded rather than stopped, so that the readers still collect the children's last
        // words for the encode log.
        if (quietly)
            runner->exitWaitLimit = ListenFFmpegThread::kTeardownWait;
        if (runner->IsJoined() || !runner->enabled || !runner->IsLaunched())
            continue;
        if (!runner->StopListening() && !quietly)
            ReportRunnerFailure(i, wxString::Format(wxT("%s failed"), runner->title));
    }
}

void CompressionSession::DeleteTemporaryFiles() {
    const wxString videoPath = runners[kVideo] ? runners[kVideo]->outputPath : wxString();
    const wxString audioPath = runners[kAudio] ? runners[kAudio]->outputPath : wxString();
    logLines.push_back(wxString(wxT("Deleting ")) + wxT("Temporary Files :") + wxT("\n") +
                       videoPath + wxT(" -> ") + (FileExists(videoPath) ? wxT("1") : wxT("0")) +
                       wxT("\n") + audioPath + wxT(" -> ") +
                       (FileExists(audioPath) ? wxT("1") : wxT("0")));
    // Only what this render's own children wrote: a render that failed before its video child
    // started leaves a file that was already at the output path alone.
    for (int index : {kVideo, kAudio}) {
        if (WroteSinceLaunch(index))
            DeleteFileQuietly(runners[size_t(index)]->outputPath);
    }
}

void CompressionSession::RunMux() {
    logLines.push_back(wxT("Rendering done. Muxing..."));
    const wxString kept =
        wxString::Format(wxT("The rendered video and audio are kept, unjoined, in:\n%s\n%s"),
                         runners[kVideo]->outputPath, runners[kAudio]->outputPath);
    if (RunMuxRunner(kept))
        DeleteTemporaryFiles();
}

void CompressionSession::CopyVideoToOutput() {
    logLines.push_back(wxT("Rendering done without audio content.\nCancelling muxing, copying the "
                           "video file to the final output name with its movie box in front for "
                           "streaming."));
    runners[kMux]->commandLine = videoOnlyMuxLine;
    const wxString kept =
        wxString::Format(wxT("The rendered video is kept in:\n%s"), runners[kVideo]->outputPath);
    if (RunMuxRunner(kept)) {
        DeleteTemporaryFiles();
    } else if (runners[kAudio]->IsLaunched() && WroteSinceLaunch(kAudio)) {
        DeleteFileQuietly(runners[kAudio]->outputPath); // it holds no sound
    }
}

bool CompressionSession::RunMuxRunner(const wxString& keptText) {
    ListenFFmpegThread& mux = *runners[kMux];
    mux.frameTotal = framesWritten;
    mux.enabled = true;
    mux.showProgress = true;
    processCount = 3;

    StampBeforeLaunch(kMux);
    if (mux.StartListening()) {
        ReportRunnerFailure(kMux, wxT("The muxer could not be started. ") + keptText);
    } else if (!mux.StopListening()) {
        ReportRunnerFailure(kMux, wxT("Muxing failed. ") + keptText);
    } else if (const wxString unfinished = UnfinishedOutputText(); !unfinished.empty()) {
        errorHandler->Error(
            (wxT("Muxing failed. ") + keptText + wxT("\n") + unfinished).utf8_string());
        ReportSessionError();
    }
    if (errorHandler->HasError()) {
        // The temporary files are the only complete copy of the render: they stay. What the
        // muxer left under the final name is partial.
        if (WroteSinceLaunch(kMux))
            DeleteFileQuietly(mux.outputPath);
        return false;
    }
    return true;
}

void CompressionSession::RenameVideoToOutput() {
    logLines.push_back(wxT("Rendering done without audio content.\nCancelling muxing, renaming "
                           "video file to final output name."));
    const wxString& videoPath = runners[kVideo]->outputPath;
    const wxString& finalPath = runners[kMux]->outputPath;
    if (FileExists(videoPath) && videoPath != finalPath) {
        std::error_code error;
        std::filesystem::rename(FsPath(videoPath), FsPath(finalPath), error);
        videoRenamedToOutput = !error;
        if (error) {
            const wxString text =
                wxString::Format(wxT("Could not rename the video file %s to %s: %s"), videoPath,
                                 finalPath, SystemText(error.value()));
            errorHandler->Error(text.utf8_string());
            ReportSessionError();
        }
    }
    if (runners[kAudio]->IsLaunched())
        DeleteFileQuietly(runners[kAudio]->outputPath);
}

void CompressionSession::CheckOutputExists() {
    std::error_code error;
    const bool exists = FileExists(outputPath);
    const std::uintmax_t size = exists ? std::filesystem::file_size(FsPath(outputPath), error) : 0;
    wxString problem;
    if (!exists) {
        problem = wxT("The render ended but its output file was not written: ") + outputPath;
    } else if (error || size == 0) {
        // An encoder that said it succeeded but wrote nothing has failed the render.
        problem = wxT("The render ended but its output file is empty: ") + outputPath;
    } else {
        problem = UnfinishedOutputText();
    }
    if (problem.empty())
        return;
    errorHandler->Error(problem.utf8_string());
    ReportSessionError();
    if (exists)
        DeleteOutputWrittenHere();
}

wxString CompressionSession::UnfinishedOutputText() const {
    const std::string reason =
        tvx::UnfinishedOutputReason(FsPath(outputPath).string(), outputExtension.utf8_string());
    if (reason.empty())
        return wxString();
    return wxString::Format(wxT("The render ended but its output file is not complete (%s): %s"),
                            wxString::FromUTF8(reason), outputPath);
}

void CompressionSession::DeleteOutputWrittenHere() {
    // Written by the video child itself, by the muxer, or renamed here from the video's temporary
    // file; an output this render never wrote stays.
    const bool byVideo =
        runners[kVideo] && runners[kVideo]->outputPath == outputPath && WroteSinceLaunch(kVideo);
    if (byVideo || WroteSinceLaunch(kMux) || videoRenamedToOutput)
        DeleteFileQuietly(outputPath);
}

void CompressionSession::DeleteLeftoverTemporaryFiles() {
    // A successful render leaves its output and nothing else: an animated GIF, for one, takes
    // no audio, yet its audio child wrote a temporary file.
    for (int index : {kVideo, kAudio}) {
        const ListenFFmpegThread* runner = runners[size_t(index)].get();
        if (runner && runner->outputPath != outputPath && WroteSinceLaunch(index))
            DeleteFileQuietly(runner->outputPath);
    }
}

void CompressionSession::DeleteReportFiles() {
    for (int i = 0; i < kRunnerCount; ++i) {
        const ListenFFmpegThread* runner = runners[size_t(i)].get();
        if (!runner)
            continue;
        // Every child that ran wrote a report, whatever the stream count says.
        if ((i < processCount || runner->IsLaunched()) && FileExists(runner->reportPath))
            DeleteFileQuietly(runner->reportPath);
    }
}
