#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <wx/thread.h>

class ovPopup;

// The update check's download: fetches the maker's archive into the maker's folder, reads the
// latest build from its entry, deletes the archive and queues an UpdateCheckEvent to its dialog.
// Joinable; the dialog owns it, cancels it, and cuts it off before the dialog can go.
class MyThread : public wxThread {
public:
    MyThread(ovPopup* owner, const std::string& entryName, const std::string& archiveUrl,
             const std::string& folder, const std::string& archiveName);

    // Creates and runs the thread; false when the toolkit cannot (the object then stays unrun).
    bool Start();
    // Whether Start succeeded: only a started thread can be waited for.
    bool Started() const { return started; }
    // Dialog thread: the download aborts at its next progress notification, nothing is posted.
    void RequestCancel();
    // Dialog thread: once this returns, the thread can no longer reach the dialog (a result
    // already queued stays in the dialog's queue, which goes with the dialog).
    void ForgetOwner();

protected:
    ExitCode Entry() override;

private:
    bool CancelRequested() const { return cancelRequested.load() != 0; }
    // On this thread only: the toolkit has not asked it to end, it still has a dialog, and no
    // cancel was requested.
    bool KeepRunning();
    bool KeepRunningLocked();
    void PostResult(std::uint32_t latestBuild);

    bool started = false;
    std::atomic<std::uint8_t> cancelRequested{0};
    // Guards owner: held while the link is cut and while the result is queued, so the last test
    // of the link and the post are one step.
    std::mutex ownerLock;
    ovPopup* owner;
    // Narrow UTF-8 copies: nothing here is shared with the dialog thread.
    std::string archiveUrl;
    std::string entryName;
    std::string folder;
    std::string archiveName;
};
