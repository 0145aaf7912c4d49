#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/runner/TestFFmpeg.h"
#include "core/session/CompressionSession.h"
#include "core/session/DerivedFileName.h"
#include "core/session/EncodeLogFile.h"
#include "core/session/ReportFileOption.h"
#include "platform/Files.h"
#include "platform/OutputClaim.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

namespace {

constexpr const wxChar* kRunnerTitles[CompressionSession::kRunnerCount] = {
    wxT("Video Encoding"), wxT("Audio encoding"), wxT("AV Muxing")};

// The one question of a launch. Without a toolkit that can show it (render nodes, CI, a reader
// thread) the answer is the safe one: do not render without an encoder.
bool AskRenderAnyway(const wxString& message) {
    if (!wxTheApp || !wxIsMainThread())
        return false;
    return wxMessageBox(message, wxT("Tessavox error"), wxYES_NO | wxICON_ERROR, nullptr) == wxYES;
}

} // namespace

bool CompressionSession::LaunchCodec() {
    logLines.clear();
    framesWritten = 0;

    const bool quiet = errorHandler->IsQuiet();
    errorHandler->Reset();
    errorHandler->SetQuiet(quiet);

    logWritten = false;
    logFailure.clear();
    logFailureShown = false;
    audioFinished = false;
    videoRenamedToOutput = false;
    videoOnlyMuxLine.clear();
    stoppedByUser = false;
    audioSamplesDelivered = 0;
    extraAudioOptions.clear();

    if (!host || !codecSettings) {
        logLines.push_back(wxT("Launch error : the render has no host or no settings"));
        errorHandler->Error("Launch error : the render has no host or no settings");
        return true;
    }
    wxCodecInfo& info = *codecSettings;
    DescribeCodecInfo(&info);

    noAudioArrived = false;
    processCount = (info.hasVideo ? 1 : 0) + (info.hasAudio ? 1 : 0);
    muxNeeded = processCount > 1 && !info.audioExported;

    // A render that cannot write its output, or whose output another render is writing, stops
    // here having touched nothing; its log goes to the settings folder.
    if (!ClaimOutput()) {
        SetLogNotice();
        ReportSessionError();
        return true;
    }
    running = true;

    // A relaunch replaces the runners of the previous launch; their children must be gone first,
    // and the names it chose are its no longer.
    TeardownRunners();
    EndReservations();

    // An earlier render's log of this output is replaced; any other file of that name stays. The
    // reserved name holds the log's opening, so that a log a killed host left unwritten is still
    // known as one and replaced by the next render. Where no log can be made beside the output,
    // the launch fails and its log stays in the settings folder.
    const wxString logPath =
        ReserveDerivedPath(wxT(".log"), false, tvx::IsEncodeLog, tvx::kEncodeLogOpening);
    if (!logPath.empty())
        encodeLogPath = logPath;
    SetLogNotice();

    for (auto& runner : runners)
        runner = std::make_unique<ListenFFmpegThread>(*errorHandler);
    stampsBeforeLaunch = {};

    writeLog = host->writeLog;
    encoderFolder = host->ffmpegDir;

    // A missing encoder leaves the error that fails the launch below.
    if (!errorHandler->HasError())
        ProbeEncoder();
    if (!errorHandler->HasError())
        BuildCommandPrefixes();

    if (!errorHandler->HasError()) {
        runners[kVideo]->enabled = info.hasVideo;
        runners[kAudio]->enabled = info.hasAudio;
        runners[kMux]->enabled = false;
        for (int i = 0; i < kRunnerCount; ++i) {
            runners[size_t(i)]->title = kRunnerTitles[i];
            runners[size_t(i)]->outputPath = outputPath;
        }
    }
    if (errorHandler->HasError()) {
        ReportSessionError();
        return true;
    }
    return LaunchCompression();
}

bool CompressionSession::ClaimOutput() {
    auto fail = [this](const wxString& text) {
        logLines.push_back(text);
        errorHandler->Error(text.utf8_string());
        return false;
    };
    if (!tvx::CanCreateFilesIn(outputFolder.utf8_string())) {
        const int error = errno;
        return fail(wxString::Format(wxT("Cannot write into the output folder %s : %s"),
                                     outputFolder, SystemText(error)));
    }
    // An output that cannot be written would be found only once the whole render was done.
    if (!tvx::CanReplaceOutput(outputPath.utf8_string())) {
        const int error = errno;
        if (error == EISDIR)
            return fail(wxString::Format(
                wxT("Cannot write the output file %s : a folder has that name"), outputPath));
        return fail(wxString::Format(wxT("Cannot replace the existing output file %s : %s"),
                                     outputPath, SystemText(error)));
    }
    std::error_code resolveError;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(
        std::filesystem::path(outputPath.utf8_string()), resolveError);
    outputClaim = std::make_unique<tvx::OutputClaim>();
    if (outputClaim->Claim(resolveError ? outputPath.utf8_string() : resolved.string()))
        return true;
    const int error = errno;
    if (error == EADDRINUSE) {
        return fail(wxString::Format(wxT("Another render is writing %s at this moment: this render "
                                         "did not start and left that file alone."),
                                     outputPath));
    }
    // A system that refuses the guard still renders; only two renders into one file at once go
    // unnoticed there.
    logLines.push_back(wxString::Format(
        wxT("Warning : the output could not be guarded against other renders : %s"),
        SystemText(error)));
    return true;
}

wxString
CompressionSession::ReserveDerivedPath(const wxString& suffix, bool fromStem,
                                       const std::function<bool(const std::string&)>& replaceable,
                                       std::string_view opening) {
    const wxFileName output(outputPath);
    const wxString base = fromStem ? output.GetName() : output.GetFullName();
    tvx::ReservedDerivedPath chosen = tvx::ReserveDerivedPathOnDisk(
        outputFolder.utf8_string(), base.utf8_string(), suffix.utf8_string(), replaceable, opening);
    const wxString path = wxString::FromUTF8(chosen.path);
    if (chosen.error != 0) {
        const wxString text =
            wxString::Format(wxT("Cannot create the file %s beside the output : %s"), path,
                             SystemText(chosen.error));
        logLines.push_back(text);
        errorHandler->Error(text.utf8_string());
        return {};
    }
    if (chosen.reservation.Held())
        reservedFiles.push_back(std::move(chosen.reservation));
    return path;
}

bool CompressionSession::IsReservedHere(const wxString& path) const {
    const std::string name = path.utf8_string();
    return std::any_of(reservedFiles.begin(), reservedFiles.end(),
                       [&](const tvx::FileReservation& r) { return r.Held() && r.Path() == name; });
}

void CompressionSession::EndReservations() {
    // Each reservation ends as it is destroyed.
    reservedFiles.clear();
}

bool CompressionSession::ProbeEncoder() {
    probe = GetTestFFmpeg(host->moduleFolder, *errorHandler);
    if (probe && probe->CheckEncoderOnce())
        return true;
    wxString probeResult, probeLocation;
    if (probe) {
        std::lock_guard lock(probe->probeMutex);
        probeResult = probe->resultText;
        probeLocation = probe->locationText;
        // The log says where the encoder was looked for and what was found there.
        for (const wxString& finding : probe->locationFindings)
            logLines.push_back(wxT("Encoder probe : ") + finding);
    }

    const wxString message = wxString::Format(
        wxT("Tessavox didn't find some of ffmpeg binaries please download them in Tessavox "
            "Settings ! Try to continue the render anyway ?\r\n%d\r\n%s\r\n%s\r\n%s"),
        host->ffmpegCustomDir ? 1 : 0, encoderFolder, probeResult, probeLocation);
    if (!errorHandler->IsQuiet() && AskRenderAnyway(message)) {
        logLines.push_back(
            wxT("Warning : ffmpeg wasn't found, trying to continue render anyway !"));
        return true;
    }
    if (!errorHandler->IsQuiet())
        errorHandler->Error(message.utf8_string());
    const wxString warning = wxT("Warning : ffmpeg wasn't found !");
    logLines.push_back(warning);
    errorHandler->Error(warning.utf8_string());
    return false;
}

void CompressionSession::BuildCommandPrefixes() {
    wxString common;
    if (probe) {
        std::lock_guard lock(probe->probeMutex);
        common = probe->encoderCommand;
    }
    if (host->disableAVX512)
        common += wxT(" -disable_avx512 ");
    common += wxT("  -loglevel ");
    common += wxT("error ");
    common += wxT(" -benchmark -y -nostdin ");

    for (unsigned i = 0; i < unsigned(kRunnerCount); ++i) {
        ListenFFmpegThread& runner = *runners[i];
        // reportStem + "_<i>.log", unless a file that is not this render's, or another render's
        // report, has that name.
        runner.reportPath = ReserveDerivedPath(wxString::Format(wxT("_%u.log"), i), true);
        if (runner.reportPath.empty())
            return;
        runner.commandPrefix = common + tvx::BuildReportFileOption(runner.reportPath) + wxT(" ");
    }
}
