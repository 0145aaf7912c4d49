// The Composition-menu hooks. The menu commands themselves are not part of this build: every
// command is passed on to After Effects unhandled.

#include "aftereffects/Callbacks.h"

ae::Err TVXAE_CommandHook(void*, void*, ae::int32, ae::int32, ae::uint8, ae::uint8* handled) {
    if (handled != nullptr) {
        *handled = 0;
    }
    return ae::kErrNone;
}

ae::Err TVXAE_UpdateMenuHook(void*, void*, ae::int32) {
    return ae::kErrNone;
}
