// The output module's one entry point: After Effects calls it once at start-up, and it registers
// the two output modules and the Composition-menu items.

#include "aftereffects/CallbackGuard.h"
#include "aftereffects/Callbacks.h"

extern "C" __attribute__((visibility("default"))) ae::Err
EntryPointFunc(const ae::BasicSuite* basicSuite, ae::int32 majorVersion, ae::int32 minorVersion,
               ae::int32 pluginId, void** /*globalRefcon*/) {
    return GuardCallback("EntryPointFunc", ae::kErrGeneric, [&] {
        return TVXAE_EntryPoint(basicSuite, majorVersion, minorVersion, pluginId);
    });
}
