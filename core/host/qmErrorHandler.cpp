#include "core/host/qmErrorHandler.h"

#include "core/host/ErrorBox.h"

#include <ctime>
#include <wx/log.h>
#include <wx/time.h>

namespace {

constexpr const char* kCopyTitle = "Tessavox Error";

// The box's text as one log entry: the extra text's line only when there is one, so that a log
// that stamps each line with the time shows no empty stamped line above the error.
void ForwardToToolkitLog(const std::string& extraText, std::string_view text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
        return;
    std::string entry;
    if (!extraText.empty()) {
        entry = extraText;
        entry += '\n';
    }
    entry += text;
    wxLogRecordInfo info("ovWXUtils", 134, "qmErrorHandler::Error", wxLOG_COMPONENT);
    // A record made by hand carries no time until it is given one: the log would stamp it with
    // the epoch.
    info.timestampMS = wxGetUTCTimeMillis().GetValue();
#if WXWIN_COMPATIBILITY_3_0
    info.timestamp = static_cast<time_t>(info.timestampMS / 1000);
#endif
    // Logged as a record, not through a format: the text may hold '%' from a path or the encoder.
    wxLog::OnLog(wxLOG_Message, wxString::FromUTF8(entry), info);
}

} // namespace

qmErrorHandler::qmErrorHandler(std::string logPath_, std::string title)
    : logPath(std::move(logPath_)), boxTitle(std::move(title)) {
    ResetLocked();
}

qmErrorHandler::qmErrorHandler(const qmErrorHandler& other) : boxTitle(kCopyTitle) {
    std::lock_guard lock(other.mutex);
    logPath = other.logPath;
    extraText = other.extraText;
    quiet = other.quiet;
    forwardToLog = other.forwardToLog;
    // Unlike Reset(), the copy keeps the quiet switch it was given: copies of a quiet host's
    // handler (the runners' handlers) must stay quiet.
    hasError = false;
    boxShown = false;
    errorLogCount = 0;
    hasLogPath = !logPath.empty();
}

void qmErrorHandler::Reset() {
    std::lock_guard lock(mutex);
    ResetLocked();
}

void qmErrorHandler::ResetLocked() {
    hasError = false;
    boxShown = false;
    errorLogCount = 0;
    quiet = false;
    hasLogPath = !logPath.empty();
}

std::string qmErrorHandler::Error(std::string_view text) {
    return Report(text, false);
}

std::string qmErrorHandler::ErrorInItsOwnBox(std::string_view text) {
    return Report(text, true);
}

std::string qmErrorHandler::Report(std::string_view text, bool evenAfterAnotherBox) {
    std::string extra;
    std::string boxText;
    std::string title;
    bool show = false;
    bool forward = false;
    {
        std::lock_guard lock(mutex);
        hasError = true;
        lastError.assign(text);
        extra = extraText;
        boxText = extraText;
        boxText += '\n';
        boxText += text;
        if ((!boxShown || evenAfterAnotherBox) && !quiet) {
            boxShown = true;
            show = true;
        }
        forward = forwardToLog;
        title = boxTitle;
    }
    // The box is modal: no lock is held while it shows, so other reports only record.
    if (show)
        tvx::ShowErrorBox(boxText, title);
    if (forward)
        ForwardToToolkitLog(extra, text);
    return boxText;
}

bool qmErrorHandler::HasError() const {
    std::lock_guard lock(mutex);
    return hasError;
}

std::string qmErrorHandler::LastError() const {
    std::lock_guard lock(mutex);
    return lastError;
}

bool qmErrorHandler::BoxShown() const {
    std::lock_guard lock(mutex);
    return boxShown;
}

bool qmErrorHandler::IsQuiet() const {
    std::lock_guard lock(mutex);
    return quiet;
}

void qmErrorHandler::SetQuiet(bool on) {
    std::lock_guard lock(mutex);
    quiet = on;
}

bool qmErrorHandler::ForwardsToLog() const {
    std::lock_guard lock(mutex);
    return forwardToLog;
}

void qmErrorHandler::SetForwardToLog(bool on) {
    std::lock_guard lock(mutex);
    forwardToLog = on;
}

std::string qmErrorHandler::ExtraText() const {
    std::lock_guard lock(mutex);
    return extraText;
}

void qmErrorHandler::SetExtraText(std::string text) {
    std::lock_guard lock(mutex);
    extraText = std::move(text);
}

std::string qmErrorHandler::LogPath() const {
    std::lock_guard lock(mutex);
    return logPath;
}

bool qmErrorHandler::HasLogPath() const {
    std::lock_guard lock(mutex);
    return hasLogPath;
}

std::string qmErrorHandler::BoxTitle() const {
    std::lock_guard lock(mutex);
    return boxTitle;
}

std::uint64_t qmErrorHandler::ErrorLogCount() const {
    std::lock_guard lock(mutex);
    return errorLogCount;
}

std::uint64_t qmErrorHandler::CountErrorLog() {
    std::lock_guard lock(mutex);
    return ++errorLogCount;
}
