// The end of a render: the encode is finished (sound padded, children closed, mux or rename,
// encode log) and the module's ExportSession goes with its host and session.

#include "aftereffects/CallbackOptions.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/RunningRender.h"
#include "core/model/wxCodecInfo.h"
#include "core/session/CompressionSession.h"

#include <utility>

namespace {

// Ends the module's render and frees its pixel buffer (when the memory suite is there to free
// it). Whether the render failed without After Effects having heard of it yet.
bool EndRender(ModuleSession& module, const ae::MemorySuite* memory) {
    ExportSession& es = *module.exportSession;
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
        failed = session.HasError() && !module.failureAnswered;
        session.codecSettings = nullptr;
        module.renderSettings.reset();
    }
    if (void* buffer = std::exchange(es.frameBuffer, nullptr); buffer != nullptr && memory) {
        memory->FreeMemHandle(static_cast<ae::MemHandle>(buffer));
    }
    return failed;
}

} // namespace

ae::Err TVXAE_EndAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32) {
    CallbackOptions opened(basic);
    const std::optional<ae::Err> stop = opened.Open(spec);
    ModuleSession* module = stop.has_value() ? nullptr : opened.Options().Session();
    if (module == nullptr) {
        // The options cannot be read or do not hold the render: the render running for this
        // spec cannot end as its host meant it to. It fails, and ends all the same, so that no
        // encoder goes on and nothing it left half-written stays. Its ExportSession stays with
        // the options that own it, for the next render.
        ModuleSession* running =
            FailRunningRender(spec, UnreachedRenderText("Render end error", stop.value_or(0)));
        if (running == nullptr) {
            return ae::kErrNone;
        }
        const bool failed = EndRender(*running, opened.MemoryIfAcquired());
        module_sessions::DeleteCompressionSession(*running);
        return failed ? ae::kErrGeneric : ae::kErrNone;
    }
    // Nothing else of the host's own calls failing here is reported to After Effects: the
    // render itself is what it judges.
    const bool failed = EndRender(*module, &opened.Memory());
    // The next render, or the options dialog, makes a new one.
    module_sessions::Delete(*module, opened.Options().Bytes());
    return failed ? ae::kErrGeneric : ae::kErrNone;
}
