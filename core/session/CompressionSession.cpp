#include "core/session/CompressionSession.h"

#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/session/CommandText.h"
#include "core/util/FixOutputPath.h"
#include "core/util/RemoveForbiddenFileNameChars.h"
#include "platform/OutputClaim.h"
#include "platform/SystemError.h"

#include <wx/filename.h>

namespace {

constexpr const char* kSessionErrorTitle = "Tessavox Error";
// The encode log is rewritten after each of the first errors only: later ones would bury the
// cause under their consequences.
constexpr std::uint64_t kLoggedErrors = 4;

wxString AbsoluteInCurrentFolder(const wxString& path) {
    std::filesystem::path native(path.utf8_string());
    if (path.empty() || native.is_absolute())
        return path;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        return path;
    return wxString::FromUTF8((folder / native).string());
}

} // namespace

CompressionSession::CompressionSession(void* /*hostWindow*/)
    : errorHandler(std::make_unique<qmErrorHandler>("", kSessionErrorTitle)) {}

CompressionSession::~CompressionSession() {
    TeardownRunners();
    EndReservations();
    outputClaim.reset();
}

void CompressionSession::TeardownRunners() {
    // A session freed without a normal end (an error, a cancelled render) must not leave a child
    // or a reader thread behind: each child gets a bounded wait to exit, then it is killed and
    // reaped, and its reader is joined before the runner goes.
    for (auto& runner : runners) {
        if (runner && runner->IsLaunched() && !runner->IsJoined()) {
            runner->stopRequest = true;
            runner->StopListening();
        }
    }
    for (auto& runner : runners)
        runner.reset();
}

bool CompressionSession::HasError() const {
    return errorHandler->HasError();
}

void CompressionSession::AttachHost(tvxHost* newHost) {
    host = newHost;
    if (!host)
        return;
    // Without a settings folder (no home) there is no place of the user's for a log before the
    // launch: never the host's working folder.
    const wxString settingsFolder = host->GetSettingsFolder();
    encodeLogPath = settingsFolder.empty() ? wxString() : settingsFolder + wxT("LastLog.txt");
    if (host->errorHandler) {
        errorHandler->SetQuiet(host->errorHandler->IsQuiet());
        errorHandler->SetForwardToLog(host->errorHandler->ForwardsToLog());
    }
}

void CompressionSession::SetOutputPath(wxCodecInfo* settings, const wxString& hostPath) {
    if (!settings)
        return;
    codecSettings = settings;
    const bool afterEffects = host && host->isAfterEffects;

    wxString fixed;
    FixOutputPath(hostPath, fixed, wxT(".") + settings->containerExtension, afterEffects,
                  settings->outputExtension);
    // A bare or relative name lies in the current folder: the report files and the encode log
    // derive from the output's folder, which must never be empty (that would be the root).
    fixed = AbsoluteInCurrentFolder(fixed);
    const wxString dotExtension = wxT(".") + settings->outputExtension;
    wxString base = fixed;
    if (base.EndsWith(dotExtension))
        base.RemoveLast(dotExtension.length());

    if (host && host->appendEncodingOptions) {
        settings->summary.Trim(true);
        wxString options = settings->summary;
        options.Replace(wxT(":"), wxEmptyString);
        base += wxT(" [") + options + wxT("]");
    }
    // The suffix is a marker's name, typed by the user: it names a file, never a folder.
    base += RemoveForbiddenFileNameChars(wxString::FromUTF8(settings->nameSuffix));
    outputPath = base + dotExtension;

    const wxFileName name(outputPath);
    outputFolder = name.GetVolume().empty()
                       ? name.GetPath()
                       : name.GetVolume() + wxFileName::GetVolumeSeparator() + name.GetPath();
    reportStem = outputFolder + wxFileName::GetPathSeparator() + name.GetName();
    outputExtension = name.GetExt();
}

void CompressionSession::ReportSessionError() {
    if (!errorHandler->HasError() || errorHandler->ErrorLogCount() >= kLoggedErrors)
        return;
    errorHandler->CountErrorLog();
    logLines.push_back(wxString::FromUTF8(errorHandler->LastError()));
    WriteEncodeLog();
}

wxString CompressionSession::SystemText(int error) {
    return wxString::FromUTF8(tvx::SystemErrorText(error));
}

void CompressionSession::LogAndReport(const wxString& text) {
    if (errorHandler->HasError() || text.empty())
        return;
    logLines.push_back(text);
    errorHandler->Error(text.utf8_string());
}

wxString CompressionSession::JoinOptions(const std::vector<wxString>& items, const wxString& prefix,
                                         const wxString& separator) {
    return tvx::JoinOptions(items, prefix, separator);
}
