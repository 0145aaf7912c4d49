// Tessavox: the settings dialog outside any host. Whoever starts the program reads the chosen
// settings from its standard error as one identifier. It reads no arguments and no input, starts
// from the default settings every time, and always exits 0: a cancelled dialog, or one that
// cannot open, still prints a result (the defaults).

#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/ParamsId.h"
#include "core/model/wxCodecInfo.h"
#include "core/util/Toolkit.h"
#include "desktop/DesktopResult.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdio>
#include <memory>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

void AddImageHandler(wxImageHandler* handler) {
    if (wxImage::FindHandler(handler->GetType()) == nullptr)
        wxImage::AddHandler(handler);
    else
        delete handler;
}

} // namespace

int main() {
    std::fputs(kDesktopBanner, stderr);

    // Without a display the toolkit does not start; everything below still runs and the
    // dialog's entry says why nothing shows.
    InitToolkit(false, false, true);
    // The toolkit's messages, and the host's errors through them, go to standard error.
    wxLog::SetActiveTarget(new wxLogStderr(stderr));
    AddImageHandler(new wxPNGHandler);
    AddImageHandler(new wxJPEGHandler);
    AddImageHandler(new wxTIFFHandler);

    auto host = std::make_unique<tvxHost>(kHostDesktop, true, true);
    host->errorHandler->SetQuiet(true);
    host->errorHandler->SetForwardToLog(true);
    // XMP links an After Effects project; nothing here has one. OK saves the box as shown.
    host->enableXmp = false;
    host->SetThemeColour(tvxHost::kAccentColour, 24, 131, 215);
    host->SetThemeColour(tvxHost::kAccentHoveredColour, 0, 85, 152);

    tvxOS record = MakeDesktopStartRecord();
    std::fputs(kDesktopDefaultsNotice, stderr);

    auto settings = std::make_unique<wxCodecInfo>();
    tvxOS_ToCodecInfo(record, *settings);
    settings->ValidateSettings(false);
    DescribeCodecInfo(settings.get());

    if (ShowCodecDialog(host.get(), nullptr, settings.get(), kPageSettings) == kCodecDialogOk) {
        settings->ValidateSettings(false);
        DescribeCodecInfo(settings.get());
        tvxOS_FromCodecInfo(record, *settings);
    }
    DescribeCodecInfo(settings.get());
    StampParamsRecord(record);

    const std::string line =
        DesktopResultLine(EncodeParamsId(record), NarrowDescription(settings->summary));
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);

    settings.reset();
    host.reset();
    if (wxTheApp != nullptr) {
        // Also removes the log target and the image handlers.
        ShutdownToolkit();
    } else {
        wxImage::CleanUpHandlers();
    }
    delete wxLog::SetActiveTarget(nullptr);
    return 0;
}
