#include "ui/update/MyThread.h"

#include "platform/Download.h"
#include "platform/Files.h"
#include "ui/shell/ovPopup.h"
#include "ui/update/LatestBuild.h"
#include "ui/update/UpdateCheckEvent.h"

#include <memory>
#include <new>
#include <wx/log.h>
#include <wx/wfstream.h>

namespace {

// The working buffer; the entry is read no further than this.
constexpr std::size_t kWorkingBufferSize = 4096;

} // namespace

MyThread::MyThread(ovPopup* ownerDialog, const std::string& entry, const std::string& url,
                   const std::string& userFolder, const std::string& archive)
    : wxThread(wxTHREAD_JOINABLE), owner(ownerDialog), archiveUrl(url), entryName(entry),
      folder(userFolder), archiveName(archive) {}

bool MyThread::Start() {
    started = Create() == wxTHREAD_NO_ERROR && Run() == wxTHREAD_NO_ERROR;
    return started;
}

void MyThread::RequestCancel() {
    cancelRequested.exchange(1);
}

void MyThread::ForgetOwner() {
    std::lock_guard lock(ownerLock);
    owner = nullptr;
}

bool MyThread::KeepRunning() {
    std::lock_guard lock(ownerLock);
    return KeepRunningLocked();
}

bool MyThread::KeepRunningLocked() {
    return !TestDestroy() && owner != nullptr && !CancelRequested();
}

void MyThread::PostResult(std::uint32_t latestBuild) {
    std::lock_guard lock(ownerLock);
    if (!KeepRunningLocked())
        return;
    auto* event = new wxCommandEvent(UpdateCheckEvent, 0);
    event->SetInt(static_cast<int>(latestBuild));
    wxQueueEvent(owner, event);
}

wxThread::ExitCode MyThread::Entry() {
    const std::string archivePath = folder + archiveName;
    std::uint32_t latestBuild = 0;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWorkingBufferSize]);
    if (buffer) {
        // A file or link left at the path by an earlier run goes; the archive is then made
        // afresh, only for this user, and never through a link.
        tvx::RemoveFile(archivePath);
        tvx::UniqueFd archive = tvx::CreateNewFile(archivePath, 0600);
        bool downloaded = false;
        if (archive.IsOpen() && !CancelRequested()) {
            downloaded = tvx::DownloadToFile(archiveUrl, archive.Get(), tvx::DownloadLimits{},
                                             [this] { return !CancelRequested(); }) ==
                         tvx::DownloadResult::Done;
        }
        // The name goes at once, whatever happened; the entry is read through the descriptor.
        if (archive.IsOpen())
            tvx::RemoveFile(archivePath);
        if (downloaded && KeepRunning()) {
            wxFileInputStream input(archive.Release());
            if (input.IsOk() && input.SeekI(0) == 0) {
                latestBuild = ReadLatestBuildFromArchive(input, wxString::FromUTF8(entryName),
                                                         buffer.get(), kWorkingBufferSize,
                                                         [this] { return KeepRunning(); });
            }
        }
    }
    PostResult(latestBuild);
    return nullptr;
}
