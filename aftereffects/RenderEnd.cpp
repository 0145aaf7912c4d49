// The end of a render: the encode is finished (sound padded, children closed, mux or rename,
// encode log) and the module's ExportSession goes with its host and session.

#include "aftereffects/CallbackOptions.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/ModuleSessions.h"
#include "core/model/wxCodecInfo.h"
#include "core/session/CompressionSession.h"

ae::Err TVXAE_EndAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32) {
    CallbackOptions opened(basic);
    // Nothing of the host's own calls failing here is reported to After Effects: the render
    // itself is what it judges.
    if (opened.Open(spec).has_value()) {
        return ae::kErrNone;
    }
    LockedOptions& options = opened.Options();
    ModuleSession* module = options.Session();
    // Options without a session have no render to end.
    if (module == nullptr) {
        return ae::kErrNone;
    }
    ExportSession& es = *module->exportSession;
    bool failed = false;
    if (es.host && es.host->compressionSession) {
        CompressionSession& session = *es.host->compressionSession;
        // After Effects does not say that the user stopped the render. A render that expected
        // frames and ends before the first one came can only have been stopped (After Effects
        // reports its own failures): it has no picture to keep, whatever sound came before, and
        // must not be reported as failed.
        session.stoppedByUser = session.codecSettings && session.codecSettings->frameCount > 0 &&
                                session.framesWritten == 0;
        session.EndCompression();
        // A render whose encoder failed unseen by the frames (a short one, whose frames all
        // fitted into the pipe) or at its end must not pass for done: After Effects shows an
        // answered error as a failed render, and the session has already said why.
        failed = session.HasError() && !module->failureAnswered;
        session.codecSettings = nullptr;
        module->renderSettings.reset();
    }
    if (void* buffer = std::exchange(es.frameBuffer, nullptr)) {
        opened.Memory().FreeMemHandle(static_cast<ae::MemHandle>(buffer));
    }
    // The next render, or the options dialog, makes a new one.
    module_sessions::Delete(*module, options.Bytes());
    return failed ? ae::kErrGeneric : ae::kErrNone;
}
