/*
 * Decides whether a reported build earns the new-version notice and shows it: UpdateNoticeDue
 * compares the builds and the last notice time, and ShowUpdateNotice asks the user, then records
 * the notice time in the global settings.
 */
#include "ui/update/UpdateNotice.h"

#include "core/host/tvxHost.h"
#include "core/util/OpenWebAddress.h"
#include "ui/shell/MakerLinks.h"

#include <chrono>
#include <wx/msgdlg.h>

namespace {

constexpr std::int64_t kSevenDays = 604'800;

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool UpdateNoticeDue(std::uint32_t latestBuild, std::uint32_t currentBuild, std::int64_t lastShown,
                     std::int64_t now) {
    if (latestBuild <= currentBuild)
        return false;
    // Strictly more than seven days: with lastShown 1000, now 605800 is still too soon and 605801
    // is due; a clock set back holds the notice.
    return lastShown == 0 || (now > lastShown && now - lastShown > kSevenDays);
}

void ShowUpdateNotice(wxWindow* parent, tvxHost& host, int latestBuild) {
    const std::int64_t now = NowSeconds();
    if (!UpdateNoticeDue(static_cast<std::uint32_t>(latestBuild),
                         static_cast<std::uint32_t>(host.currentBuild),
                         host.onlineUpdateCheckLastTime, now))
        return;
    const wxString text = wxString("A new version of Tessavox is available ! Download now on ") +
                          tvx::kMakerSiteUrl +
                          " \n Please click OK to be redirected to our website";
    wxMessageDialog box(parent, text, "Update !", wxOK | wxCANCEL);
    if (box.ShowModal() == wxID_OK)
        OpenWebAddress(tvx::kProductDownloadUrl);
    // Reloaded just before the time is set and saved, so the save starts from the settings as
    // loaded now, not from the host's earlier copy.
    host.LoadGlobalSettings();
    host.onlineUpdateCheckLastTime = now;
    // A file that is not ours is replaced only when the user confirms the settings dialog.
    if (!host.configUnusable)
        host.SaveGlobalSettings();
}
