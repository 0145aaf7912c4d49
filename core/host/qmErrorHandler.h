#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <wx/string.h>

// Collects the errors of one owner (host, compression session, encoder runner, probe) and tells
// the user about the first of them. Errors are values: a step reports through Error() and its
// caller tests HasError() afterwards.
//
// An encoder runner's reader thread and the host's calling thread may report on the same handler
// at once, so the fields are guarded and read through accessors. The box itself never opens from
// a reader thread (tvx::ShowErrorBox).
class qmErrorHandler {
public:
    qmErrorHandler(std::string logPath, std::string title);
    // A copy starts without errors and shows its own first box, with the same log path, extra
    // text and switches (a copy of a quiet handler stays quiet); its title is "Tessavox Error".
    qmErrorHandler(const qmErrorHandler& other);
    qmErrorHandler& operator=(const qmErrorHandler&) = delete;
    ~qmErrorHandler() = default;

    // Clears the error state and the quiet switch; lastError, extraText and forwardToLog stay.
    void Reset();

    // Records the error, shows the first one of this handler in a box (unless quiet), passes it
    // to the toolkit log when asked, and returns the box text ("<extra text>\n<text>").
    // Texts are UTF-8 (or a wxString).
    std::string Error(std::string_view text);
    std::string Error(const std::string& text) { return Error(std::string_view(text)); }
    std::string Error(const char* text) { return Error(std::string_view(text)); }
    std::string Error(const wxString& text) { return Error(std::string_view(text.utf8_string())); }
    // The same, but shown in a box of its own even when this handler has already shown one
    // (never when quiet): for a failure of the user's own action, which a box the user saw
    // earlier for something else must not swallow.
    std::string ErrorInItsOwnBox(std::string_view text);

    bool HasError() const;
    std::string LastError() const;
    bool BoxShown() const;
    bool IsQuiet() const;
    void SetQuiet(bool on);
    bool ForwardsToLog() const;
    void SetForwardToLog(bool on);
    std::string ExtraText() const;
    void SetExtraText(std::string text);
    std::string LogPath() const;
    bool HasLogPath() const;
    std::string BoxTitle() const;
    std::uint64_t ErrorLogCount() const;
    // Counts one more error log written for this handler and returns the new count.
    std::uint64_t CountErrorLog();

private:
    void ResetLocked();
    std::string Report(std::string_view text, bool evenAfterAnotherBox);

    mutable std::mutex mutex;
    std::string logPath;
    std::string extraText;
    bool hasLogPath = false;
    bool quiet = false;
    bool forwardToLog = false;
    bool boxShown = false;
    std::uint64_t errorLogCount = 0;
    std::string lastError;
    std::string boxTitle;
    bool hasError = false;
};
