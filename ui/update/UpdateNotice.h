#pragma once

#include <cstdint>

class tvxHost;
class wxWindow;

// The new-version notice that the settings dialog shows when the update check reports a build.
// It is due when latestBuild is above currentBuild (both as unsigned 32-bit numbers) and no
// notice was shown in the seven days before now (lastShown 0: never; a lastShown at or after
// now counts as recent). Times are seconds since 1970.
bool UpdateNoticeDue(std::uint32_t latestBuild, std::uint32_t currentBuild, std::int64_t lastShown,
                     std::int64_t now);

// When due, asks the user (a box with OK and Cancel, parented to `parent` so that it stays
// above a stay-on-top dialog) and on OK opens the product's download page in the browser.
// Either answer counts as shown: the global settings are loaded again (which also gives the
// host a fresh error reporter), the time of the notice is set and they are saved, unless the
// file found there is not a settings file of ours (only the dialog's OK replaces that).
void ShowUpdateNotice(wxWindow* parent, tvxHost& host, int latestBuild);
