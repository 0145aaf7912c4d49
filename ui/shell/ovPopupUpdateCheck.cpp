// The shell's part of the daily update check: start, result and stop of the download thread.

#include "core/host/tvxHost.h"
#include "ui/shell/ovPopup.h"
#include "ui/update/MyThread.h"
#include "ui/update/UpdateStamp.h"

#include <chrono>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

std::int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Joins a thread (one that never started has nothing to join) and frees it.
void JoinAndDelete(std::unique_ptr<MyThread>& thread) {
    if (thread->Started()) {
        if (thread->Delete(nullptr, wxTHREAD_WAIT_BLOCK) != wxTHREAD_NO_ERROR)
            wxLogDebug("Can't delete the thread!");
        // A joinable thread that had already ended is not joined by Delete: Wait does it, once.
        thread->Wait(wxTHREAD_WAIT_BLOCK);
    }
    thread.reset();
}

} // namespace

void ovPopup::StartUpdateCheck() {
    if (updateCheckRunning)
        return;
    host->InitUserFolder();
    // Without a per-user folder there is nowhere for the stamp, so no daily limit: no check.
    if (host->userFolder.empty())
        return;
    if (!UpdateCheckDue(host->userFolder, host->updateEntryName, NowMilliseconds()))
        return;
    // Renewed before the download: a check that fails also counts for the day.
    TouchUpdateStamp(host->userFolder, host->updateEntryName);
    downloadThread =
        std::make_unique<MyThread>(this, host->updateEntryName, host->updateArchiveUrl,
                                   host->userFolder.utf8_string(), host->updateArchiveName);
    // A thread that cannot be created stays unrun until the next DownloadThreadClose.
    if (downloadThread->Start())
        updateCheckRunning = true;
}

void ovPopup::OnUpdateCheckDone(wxCommandEvent& event) {
    updateCheckRunning = false;
    // A result that was already queued when the dialog began closing shows nothing.
    if (event.GetInt() > 0 && !closeStarted)
        OnUpdateAvailable(event.GetInt());
    if (downloadThread)
        DownloadThreadClose();
}

void ovPopup::DownloadThreadClose() {
    if (!downloadThread)
        return;
    downloadThread->RequestCancel();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(100);
    while (downloadThread->IsRunning() && Clock::now() < deadline)
        wxMilliSleep(5);
    if (!downloadThread->IsRunning()) {
        wxCriticalSectionLocker lock(threadLock);
        JoinAndDelete(downloadThread);
    } else {
        // Still inside the transfer: it ends at its next progress notification. It must not
        // reach this dialog any more, which may be gone by then.
        downloadThread->ForgetOwner();
        abandonedThreads.push_back(std::move(downloadThread));
    }
    downloadThread.reset();
}

void ovPopup::JoinAbandonedThreads() {
    wxCriticalSectionLocker lock(threadLock);
    for (std::unique_ptr<MyThread>& thread : abandonedThreads)
        JoinAndDelete(thread);
    abandonedThreads.clear();
}
