#include "ui/dialog/ShowCodecDialog.h"

#include "core/host/tvxHost.h"
#include "ui/dialog/DialogGeometry.h"
#include "ui/dialog/MyDialog.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/nativewin.h>
#include <wx/socket.h>

namespace {

// The toolkit's socket layer for as long as the dialog is open.
class SocketLayer {
public:
    SocketLayer() : initialised_(wxSocketBase::Initialize()) {}
    ~SocketLayer() {
        if (initialised_)
            wxSocketBase::Shutdown();
    }
    SocketLayer(const SocketLayer&) = delete;
    SocketLayer& operator=(const SocketLayer&) = delete;

private:
    bool initialised_;
};

bool ToolkitRunning() {
    return wxTheApp != nullptr && wxTheApp->IsGUI();
}

std::unique_ptr<wxNativeContainerWindow> WrapHostWindow(void* hostWindow) {
    if (hostWindow == nullptr)
        return nullptr;
    const auto id = static_cast<wxNativeContainerWindowId>(reinterpret_cast<uintptr_t>(hostWindow));
    auto wrapper = std::make_unique<wxNativeContainerWindow>(id);
    // A handle that names no window leaves the dialog without a parent rather than failing.
    if (wrapper->GetHandle() == nullptr)
        return nullptr;
    return wrapper;
}

} // namespace

int ShowCodecDialog(tvxHost* host, void* hostWindow, wxCodecInfo* settings, int firstPage) {
    if (host == nullptr || settings == nullptr) {
        std::fprintf(stderr, "Tessavox: the settings dialog was opened without settings\n");
        return kCodecDialogCancelled;
    }
    if (!ToolkitRunning()) {
        std::fprintf(stderr, "Tessavox: the settings dialog needs a display and none is "
                             "available; the settings stay as they were\n");
        return kCodecDialogCancelled;
    }

    const SocketLayer sockets;
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    // The host's own windows are not the toolkit's: closing the dialog must not end it.
    wxTheApp->SetExitOnFrameDelete(false);

    const std::unique_ptr<wxNativeContainerWindow> parent = WrapHostWindow(hostWindow);
    long style = wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER;
    // Premiere Pro and Media Encoder would otherwise raise their own window over the dialog.
    if (host->isPremiereFamily)
        style |= wxSTAY_ON_TOP;
    host->MakeWindowTitle();
    const wxString title = host->windowTitle;
    const wxSize size =
        tvx::StoredDialogSize(host->windowWidth, host->windowHeight, wxGetDisplaySize());

    int result = kCodecDialogCancelled;
    {
        MyDialog dialog(parent.get(), title, wxPoint(0, 0), size, settings, host, style, firstPage);
        dialog.Show();
        result = dialog.ShowModal();
    }
    return result == kCodecDialogOk ? kCodecDialogOk : kCodecDialogCancelled;
}
