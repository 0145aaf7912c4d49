// The output module's format options. The settings dialog is not part of this build: the
// callback takes the path the host sees when no dialog can be shown, keeping the module's
// ExportSession in order and handing the same options back.

#include "aftereffects/Callbacks.h"
#include "aftereffects/HostHandles.h"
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
    ae::MemHandle options = nullptr;
    if (const ae::Err err = io->GetOutSpecOptionsHandle(spec, &options)) {
        return err;
    }
    if (options == nullptr) {
        return ae::kErrNone;
    }
    ae::uint32 size = 0;
    if (const ae::Err err = memory->GetMemHandleSize(options, &size)) {
        return err;
    }
    HandleLock lock(memory, options);
    if (const ae::Err err = lock.Lock()) {
        return err;
    }
    // After a render the handle holds no ExportSession: it gets one as InitOutputSpec makes it.
    if (size >= module_sessions::kOptionsHandleSize &&
        module_sessions::Find(options, lock.Bytes()) == nullptr) {
        ModuleSession& made = module_sessions::Create(options, lock.Bytes());
        ReadRecordIntoInfo(RecordOf(lock.Bytes()), *made.exportSession->info);
    }
    if (const ae::Err err = lock.Unlock()) {
        return err;
    }
    // The host hands back the same handle: it stays where it is.
    ae::MemHandle returned = nullptr;
    return io->SetOutSpecOptionsHandle(spec, options, &returned);
}
