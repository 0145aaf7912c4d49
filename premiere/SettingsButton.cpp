// The settings button carries the whole encoding settings as its 264-byte record. Pressing it
// opens the settings dialog on the per-export settings; only OK stores anything.

#include "core/host/ExportSession.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/tvxOS.h"
#include "core/util/Toolkit.h"
#include "premiere/ExportInfos.h"
#include "premiere/ExporterInstance.h"
#include "premiere/ParamAccess.h"
#include "premiere/Selectors.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ppro;

namespace {

// The dialog-open flag, the export infos and the toolkit of one press. Every way out of the
// press ends all three, in the order the flow needs: the infos and the toolkit go before the
// record is stored, and a flag left set would refuse every later press of this instance.
class OpenDialogScope {
public:
    explicit OpenDialogScope(ExporterInstance& instance) : instance_(instance) {
        instance_.dialogOpen = true;
    }
    ~OpenDialogScope() { Close(); }
    OpenDialogScope(const OpenDialogScope&) = delete;
    OpenDialogScope& operator=(const OpenDialogScope&) = delete;

    void Close() {
        if (closed_) {
            return;
        }
        closed_ = true;
        FreeExportInfos(instance_);
        ShutdownToolkit();
        instance_.dialogOpen = false;
    }

private:
    ExporterInstance& instance_;
    bool closed_ = false;
};

// The button's data in a zero-filled record: a host holding fewer bytes leaves the rest 0, and
// however many it holds, no more than the record's 264 bytes are taken.
tvxOS ReadButtonRecord(ParamAccess& params, const char* identifier) {
    tvxOS record;
    const std::vector<std::uint8_t> stored = params.ReadArbData(identifier);
    std::memcpy(record.data(), stored.data(), std::min(stored.size(), tvxOS::Size));
    return record;
}

} // namespace

PrResult SettingsButton(ParamButtonRec* rec) {
    ExporterInstance& instance = *InstanceOf<ParamButtonRec>(rec);
    instance.buttonInHand.assign(rec->buttonParamIdentifier,
                                 strnlen(rec->buttonParamIdentifier, kTextChars));
    // The dialog is modal over the host's main window (here its last active popup is itself).
    void* parentWindow =
        instance.suites.window != nullptr ? instance.suites.window->GetMainWindow() : nullptr;

    // A second click while the dialog is open (the host's own loop runs inside the modal one).
    if (instance.dialogOpen) {
        return kResultCancelled;
    }

    const bool audio = rec->exportAudio == 1;
    ParamAccess params(instance.suites.param, rec->exporterID, rec->multiGroupIndex);
    OpenDialogScope scope(instance);
    if (!InitToolkit(true, true, true)) {
        // A render node or a session without a display: nothing to show, nothing to store.
        std::fprintf(stderr, "%s\n", kCodecDialogNeedsDisplay);
        return kResultCancelled;
    }
    UpdateParams(instance, rec->exporterID, rec->multiGroupIndex, false, audio, true);
    tvxOS record = ReadButtonRecord(params, instance.buttonInHand.c_str());

    tvxHost& host = *instance.session->host;
    wxCodecInfo& info = *instance.session->info;
    host.LoadGlobalSettings();
    if (ShowCodecDialog(&host, parentWindow, &info) != kCodecDialogOk) {
        return kResultCancelled;
    }

    DescribeCodecInfo(&info);
    tvxOS_FromCodecInfo(record, info);
    StampParamsRecord(record);
    scope.Close();
    // Always the whole record: a shorter size would cut it, and its checksum would fail at the
    // next load.
    if (params.StoreArbData(instance.buttonInHand.c_str(), record.data(),
                            static_cast<int32>(tvxOS::Size)) != kResultNone) {
        return kResultCancelled;
    }
    UpdateParams(instance, rec->exporterID, rec->multiGroupIndex, true, audio, false);
    return kResultParamsChanged;
}
