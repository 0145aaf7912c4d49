#pragma once
// The render an output module runs, reached from a frame, sound or end callback. A callback that
// cannot read the module's options (the host could not give them, or they no longer name the
// render) still finds the render through its output spec: what it carried is lost, so the render
// fails with the reason instead of ending short as a success.

#include "aftereffects/ModuleSessions.h"

#include <optional>
#include <wx/string.h>

class CompressionSession;

// The module's CompressionSession while it renders (launched with its settings), or null.
CompressionSession* LiveRender(ModuleSession* module);

// The render running for `spec` fails: `reason` goes to its session (error box, encode log)
// unless it already holds an error. The module, or null when no render runs for `spec`.
ModuleSession* FailRunningRender(ae::OutSpec spec, const wxString& reason);

// Why a callback could not reach its render: `step` ("Render frame error") and what stopped it,
// the failing host call's error, kErrMissingSuite, or 0 when the options hold no render.
wxString UnreachedRenderText(const char* step, ae::Err stop);
