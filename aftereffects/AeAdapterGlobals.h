#pragma once
// The output module's process-wide state: what the entry learnt and registered, and the timing of
// the comp being rendered. Filled by the entry and by SetOutputFile, read by the callbacks; never
// reset. Host thread only, so no lock.

#include "hostapi/aftereffects/AeTypes.h"

struct AeAdapterGlobals {
    ae::int32 majorVersion = 0;
    ae::int32 minorVersion = 0;
    ae::int32 movPluginId = 0;
    ae::int32 mp4PluginId = 0;
    ae::int32 pluginId = 0;
    const ae::BasicSuite* basicSuite = nullptr;
    ae::int32 separatorCommand = 0;
    ae::int32 settingsCommand = 0;
    ae::int32 describeCommand = 0;
    // Kept by DialogScope and read through CurrentToolkitHolder (DialogScope.h).
    bool settingsDialogOpen = false;
    // Dialogs of ours open right now, the settings dialog and every module's format options: the
    // settings command must not restart the toolkit under any of them.
    int dialogsOpen = 0;
    // Of the comp being rendered. Every scale starts at 1, so nothing ever divides by 0.
    ae::Time compDisplayStart{0, 1};
    ae::Time workAreaStart{0, 1};
    ae::Time workAreaDuration{0, 1};
    ae::uint8 dropFrame = 0;
    ae::int32 compItemId = -1; // -1 when no item id was obtained
};

AeAdapterGlobals& Globals();

// Output module indices: the row of every per-module value, and the record's container slot.
constexpr int kMovModuleIndex = 2;
constexpr int kMp4ModuleIndex = 3;

// The registered plug-in id of a module index, and back.
ae::int32 ModulePluginId(int moduleIndex);
int ModuleIndexOf(ae::int32 modulePluginId);
