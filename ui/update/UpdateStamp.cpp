/*
 * Keeps the daily limit on update checks: the stamp's path comes from the entry name, a check
 * touches the stamp, and its modification time decides when the next check is due.
 */
#include "ui/update/UpdateStamp.h"

#include "platform/Files.h"

#include <wx/filename.h>

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

} // namespace

wxString GetUpdateStampPath(const wxString& folder, const std::string& entryName) {
    wxString stem = wxFileName(wxString::FromUTF8(entryName)).GetName();
    if (entryName.empty())
        stem = "unknown";
    return folder + "ovUpdateCheck_" + stem + ".stamp";
}

void TouchUpdateStamp(const wxString& folder, const std::string& entryName) {
    tvx::TouchEmptyFile(GetUpdateStampPath(folder, entryName).utf8_string(), 0666);
}

bool UpdateCheckDue(const wxString& folder, const std::string& entryName, std::int64_t nowMs) {
    const auto stamped =
        tvx::FileModifiedMilliseconds(GetUpdateStampPath(folder, entryName).utf8_string());
    // With a stamp at 1,000 ms, a check is due from 86,401,000 ms on; a missing stamp or
    // unreadable time lets it run.
    return !stamped || nowMs >= *stamped + kDayMs;
}
