// The output module's format options. The settings dialog is not part of this build: the
// callback takes the path the host sees when no dialog can be shown, keeping the module's
// ExportSession in order and handing the same options back.

#include "aftereffects/Callbacks.h"
#include "aftereffects/LockedOptions.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/OptionsRecord.h"

ae::Err TVXAE_UserOptionsDialog(const ae::BasicData* basic, ae::OutSpec spec, const ae::World*,
                                ae::uint8*) {
    AeHostSuites suites(basic ? basic->basicSuite : nullptr);
    const ae::IOOutSuite* io = suites.Get<ae::IOOutSuite>();
    const ae::MemorySuite* memory = suites.Get<ae::MemorySuite>();
    if (io == nullptr || memory == nullptr) {
        return ae::kErrMissingSuite;
    }
    LockedOptions options(*memory);
    if (const ae::Err err = options.Open(*io, spec)) {
        return err;
    }
    if (options.Handle() == nullptr) {
        return ae::kErrNone;
    }
    // After a render the handle holds no ExportSession: it gets one as InitOutputSpec makes it.
    if (options.Size() >= module_sessions::kOptionsHandleSize && options.Session() == nullptr) {
        ModuleSession& made = module_sessions::Create(options.Handle(), options.Bytes());
        ReadRecordIntoInfo(RecordOf(options.Bytes()), *made.exportSession->info);
    }
    if (const ae::Err err = options.Unlock()) {
        return err;
    }
    // The host hands back the same handle: it stays where it is.
    ae::MemHandle returned = nullptr;
    return io->SetOutSpecOptionsHandle(spec, options.Handle(), &returned);
}
