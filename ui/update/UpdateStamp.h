#pragma once

#include <cstdint>
#include <string>
#include <wx/string.h>

// The update check runs at most once a day per user across every deliverable: an empty stamp
// file in the maker's folder records, by its modification time, when the last check began.

// folder + "ovUpdateCheck_" + the entry name without its extension ("unknown" when the name is
// empty) + ".stamp". folder ends with a separator.
wxString GetUpdateStampPath(const wxString& folder, const std::string& entryName);

// Creates the stamp empty (replacing a file or link there) and sets its times to now. Errors
// are ignored: the check goes on either way.
void TouchUpdateStamp(const wxString& folder, const std::string& entryName);

// Whether a check may run at nowMs (milliseconds since 1970): no stamp, a stamp whose time
// cannot be read, or one at least 24 hours older than nowMs. A stamp in the future holds the
// check back until 24 hours after its time.
bool UpdateCheckDue(const wxString& folder, const std::string& entryName, std::int64_t nowMs);
