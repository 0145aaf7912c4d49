/*
 * Holds the one process-wide adapter state and maps each output module index to its registered
 * plug-in id and back.
 */
#include "aftereffects/AeAdapterGlobals.h"

AeAdapterGlobals& Globals() {
    static AeAdapterGlobals globals;
    return globals;
}

ae::int32 ModulePluginId(int moduleIndex) {
    return moduleIndex == kMp4ModuleIndex ? Globals().mp4PluginId : Globals().movPluginId;
}

int ModuleIndexOf(ae::int32 modulePluginId) {
    // Any id other than the MP4 module's maps to the MOV index.
    return modulePluginId == Globals().mp4PluginId ? kMp4ModuleIndex : kMovModuleIndex;
}
