// The end of a render: the encode is finished (sound padded, children closed, mux or rename,
// encode log) and the module's ExportSession goes with its host and session.

#include "aftereffects/Callbacks.h"
#include "aftereffects/HostHandles.h"
#include "aftereffects/ModuleSessions.h"
#include "core/session/CompressionSession.h"

ae::Err TVXAE_EndAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32) {
    AeHostSuites suites(basic ? basic->basicSuite : nullptr);
    const ae::IOOutSuite* io = suites.Get<ae::IOOutSuite>();
    const ae::MemorySuite* memory = suites.Get<ae::MemorySuite>();
    // Nothing is ever reported to After Effects from here.
    if (io == nullptr || memory == nullptr) {
        return ae::kErrNone;
    }
    ae::MemHandle options = nullptr;
    if (io->GetOutSpecOptionsHandle(spec, &options) != ae::kErrNone || options == nullptr) {
        return ae::kErrNone;
    }
    ae::uint32 size = 0;
    if (memory->GetMemHandleSize(options, &size) != ae::kErrNone ||
        size < module_sessions::kOptionsHandleSize) {
        return ae::kErrNone;
    }
    HandleLock lock(memory, options);
    if (lock.Lock() != ae::kErrNone) {
        return ae::kErrNone;
    }
    ModuleSession* module = module_sessions::Find(options, lock.Bytes());
    if (module == nullptr) {
        return ae::kErrNone;
    }
    ExportSession& es = *module->exportSession;
    if (es.host && es.host->compressionSession) {
        es.host->compressionSession->EndCompression();
        es.host->compressionSession->codecSettings = nullptr;
        module->renderSettings.reset();
    }
    if (void* buffer = std::exchange(es.frameBuffer, nullptr)) {
        memory->FreeMemHandle(static_cast<ae::MemHandle>(buffer));
    }
    // The next render, or the options dialog, makes a new one.
    module_sessions::Delete(*module, lock.Bytes());
    return ae::kErrNone;
}
