/*
 * Finds the compression session a module is rendering, fails that render with a reason, and words
 * the reason when a callback could not reach its render. FailRunningRender goes from the output
 * spec to the module, then through LiveRender to the session, and returns null when either is
 * missing.
 */
#include "aftereffects/RunningRender.h"

#include "core/session/CompressionSession.h"

CompressionSession* LiveRender(ModuleSession* module) {
    if (module == nullptr || !module->exportSession->host) {
        return nullptr;
    }
    CompressionSession* session = module->exportSession->host->compressionSession.get();
    // A session that has no codec settings counts as not rendering, so no reason is reported to
    // it.
    return session != nullptr && session->codecSettings != nullptr ? session : nullptr;
}

ModuleSession* FailRunningRender(ae::OutSpec spec, const wxString& reason) {
    ModuleSession* module = module_sessions::FindRendering(spec);
    CompressionSession* session = LiveRender(module);
    if (session == nullptr) {
        return nullptr;
    }
    session->LogAndReport(reason);
    return module;
}

wxString UnreachedRenderText(const char* step, ae::Err stop) {
    if (stop == ae::kErrNone) {
        return wxString::Format("%s : the output module's options no longer hold its render", step);
    }
    if (stop == ae::kErrMissingSuite) {
        return wxString::Format("%s : After Effects did not give the suites that open the output "
                                "module's options",
                                step);
    }
    // Any other host error is shown as its number.
    return wxString::Format("%s : After Effects answered %d when the output module's options were "
                            "opened",
                            step, int(stop));
}
