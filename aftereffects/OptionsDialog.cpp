// The output module's format options: the settings dialog on the Encoding page, over the
// module's own settings. OK writes them back into the options handle, which After Effects saves
// with the project; every other way out leaves the handle as it was.

#include "aftereffects/CallbackOptions.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/DialogScope.h"
#include "aftereffects/LoadHostInfo.h"
#include "aftereffects/LockedOptions.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/OptionsRecord.h"
#include "core/model/CodecTables.h"
#include "core/model/DescribeCodecInfo.h"

namespace {

// The dialog over the module's settings; 0, or the failing host call's error.
ae::Err RunOptionsDialog(AeHostSuites& suites, LockedOptions& options, ModuleSession& module,
                         ae::uint8* userInteracted) {
    ExportSession& es = *module.exportSession;
    DialogScope scope(es.dialogOpen);
    void* mainWindow = nullptr;
    if (const ae::Err err = scope.Start(suites, mainWindow)) {
        return err;
    }
    if (!scope.Started()) {
        return ae::kErrNone;
    }
    // A fresh host for the dialog: it reads Config.ini as it is now. It stays in the session.
    DeleteHost(es.host);
    es.host = std::make_unique<tvxHost>(kHostAfterEffects, true, true);
    if (const ae::Err err = TVXAE_LoadHostInfo(*es.host, suites, true)) {
        return err;
    }
    wxCodecInfo& info = *es.info;
    ReadRecordIntoInfo(RecordOf(options.Bytes()), info);
    if (ShowCodecDialog(es.host.get(), mainWindow, &info, kPageEncoding) != kCodecDialogOk) {
        return ae::kErrNone;
    }
    tvxOS record = RecordOf(options.Bytes());
    tvxOS_FromCodecInfo(record, info);
    StampParamsRecord(record);
    StoreRecord(record, options.Bytes());
    DescribeCodecInfo(&info);
    if (userInteracted != nullptr) {
        *userInteracted = 1;
    }
    return ae::kErrNone;
}

} // namespace

ae::Err TVXAE_UserOptionsDialog(const ae::BasicData* basic, ae::OutSpec spec, const ae::World*,
                                ae::uint8* userInteracted) {
    CallbackOptions opened(basic);
    AeHostSuites& suites = opened.Suites();
    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        return *stop;
    }
    LockedOptions& options = opened.Options();
    ModuleSession* module = options.Session();
    // After a render the handle holds no ExportSession: it gets one as InitOutputSpec makes it.
    if (module == nullptr && options.Size() >= module_sessions::kOptionsHandleSize) {
        module = &module_sessions::Create(options.Handle(), options.Bytes());
        ReadRecordIntoInfo(RecordOf(options.Bytes()), *module->exportSession->info);
    }
    // One dialog at a time: not a second one for this module, and none while anything else of
    // this process holds the toolkit.
    if (module != nullptr && CurrentToolkitHolder() == ToolkitHolder::kNobody) {
        if (const ae::Err err = RunOptionsDialog(suites, options, *module, userInteracted)) {
            return err;
        }
    }
    if (const ae::Err err = options.Unlock()) {
        return err;
    }
    // The host hands back the same handle: it stays where it is.
    ae::MemHandle returned = nullptr;
    return opened.Io().SetOutSpecOptionsHandle(spec, options.Handle(), &returned);
}
