#pragma once
// The suites the output module acquires, by the host's name and version, each a table of
// functions. Names and versions are the host's; the positions of the functions and their
// signatures beyond what the module relies on are ours. Memory handles hold the host's blocks;
// a UTF-16 text handed out in a handle ends with a 0 unit and belongs to the caller, who frees it.

#include "hostapi/aftereffects/AeOutputModule.h"
#include "hostapi/aftereffects/AeTypes.h"

namespace ae {

#define AE_PIN(Suite, field, position)                                                             \
    static_assert(offsetof(Suite, field) == (position) * sizeof(void*), #Suite "::" #field)

struct RegisterSuite {
    static constexpr const char* kName = "AEGP Register Suite";
    static constexpr int32 kVersion = 6;
    Err (*RegisterIO)(int32 pluginId, void* refcon, const ModuleInfo* info,
                      const FunctionBlock* callbacks);
    Err (*RegisterCommandHook)(int32 pluginId, int32 hookPriority, int32 command, CommandHook hook,
                               void* refcon);
    Err (*RegisterUpdateMenuHook)(int32 pluginId, UpdateMenuHook hook, void* refcon);
};
AE_PIN(RegisterSuite, RegisterUpdateMenuHook, 2);

// Version 13 extends version 7: the first two functions sit at the same positions in both.
struct UtilitySuite7 {
    static constexpr const char* kName = "AEGP Utility Suite";
    static constexpr int32 kVersion = 7;
    Err (*ReportInfo)(int32 pluginId, const char* text);
    Err (*RegisterWithAEGP)(void* globalRefcon, const char* name, int32* outPluginId);
};
struct UtilitySuite13 {
    static constexpr const char* kName = "AEGP Utility Suite";
    static constexpr int32 kVersion = 13;
    Err (*ReportInfo)(int32 pluginId, const char* text);
    Err (*RegisterWithAEGP)(void* globalRefcon, const char* name, int32* outPluginId);
    Err (*GetMainHWND)(void** outWindow);      // null on this machine: no host window
    Err (*WriteToOSConsole)(const char* text); // narrow text of the system encoding
};
AE_PIN(UtilitySuite13, RegisterWithAEGP, 1);
AE_PIN(UtilitySuite13, WriteToOSConsole, 3);

struct CommandSuite {
    static constexpr const char* kName = "AEGP Command Suite";
    static constexpr int32 kVersion = 1;
    Err (*GetUniqueCommand)(int32* outCommand);
    Err (*InsertMenuCommand)(int32 command, const char* text, int32 menuId, int32 afterItem);
    Err (*EnableCommand)(int32 command);
    Err (*DisableCommand)(int32 command);
};
AE_PIN(CommandSuite, DisableCommand, 3);

struct IOOutSuite {
    static constexpr const char* kName = "AEGP IO Out Suite";
    static constexpr int32 kVersion = 7;
    // The options handle the output spec holds (null when none).
    Err (*GetOutSpecOptionsHandle)(OutSpec spec, MemHandle* outOptions);
    // Installs new options and hands back the previous ones, which the caller then owns.
    Err (*SetOutSpecOptionsHandle)(OutSpec spec, MemHandle newOptions, MemHandle* outOldOptions);
    // The output path as UTF-16 in a new handle; whether the host reserved the file.
    Err (*GetOutSpecFilePath)(OutSpec spec, MemHandle* outPath, uint8* outFileReserved);
    Err (*GetOutSpecDuration)(OutSpec spec, Time* outDuration);
    Err (*GetOutSpecDimensions)(OutSpec spec, int32* outWidth, int32* outHeight);
    Err (*GetOutSpecDepth)(OutSpec spec, int32* outDepth); // bits per pixel: 24, 32, 48, 64
    Err (*GetOutSpecFPS)(OutSpec spec, Fixed* outFramesPerSecond);
    Err (*GetOutSpecAlphaLabel)(OutSpec spec, AlphaLabel* outLabel);
    Err (*GetOutSpecInterlaceLabel)(OutSpec spec, InterlaceLabel* outLabel);
    Err (*GetOutSpecPixelAspect)(OutSpec spec, Ratio* outAspect);
    Err (*GetOutSpecSoundChannels)(OutSpec spec, int32* outChannels);
    Err (*GetOutSpecSoundSampleSize)(OutSpec spec, int32* outBytesPerSample);
    Err (*GetOutSpecSoundEncoding)(OutSpec spec, int32* outEncoding);
    Err (*GetOutSpecSoundRate)(OutSpec spec, double* outRate); // 0: no sound
    Err (*GetOutSpecOutputModule)(OutSpec spec, RQItem* outItem, OutputModule* outModule);
};
AE_PIN(IOOutSuite, GetOutSpecOutputModule, 14);

constexpr int32 kMemFlagNone = 0;
constexpr int32 kMemFlagClear = 1;
struct MemorySuite {
    static constexpr const char* kName = "AEGP Memory Suite";
    static constexpr int32 kVersion = 1;
    Err (*NewMemHandle)(int32 pluginId, const char* what, uint32 size, int32 flags,
                        MemHandle* outHandle);
    Err (*FreeMemHandle)(MemHandle handle);
    // Locks nest: every lock needs its unlock.
    Err (*LockMemHandle)(MemHandle handle, void** outPointer);
    Err (*UnlockMemHandle)(MemHandle handle);
    Err (*GetMemHandleSize)(MemHandle handle, uint32* outSize);
    // Keeps the bytes that fit; the handle must not be locked.
    Err (*ResizeMemHandle)(const char* what, uint32 newSize, MemHandle handle);
};
AE_PIN(MemorySuite, ResizeMemHandle, 5);

struct RenderQueueItemSuite {
    static constexpr const char* kName = "AEGP Render Queue Item Suite";
    static constexpr int32 kVersion = 4;
    Err (*GetNumRQItems)(int32* outCount);
    Err (*GetRQItemByIndex)(int32 index, RQItem* outItem);
    Err (*GetCompFromRQItem)(RQItem item, Comp* outComp);
    Err (*SetComment)(RQItem item, const char* comment);
};
AE_PIN(RenderQueueItemSuite, SetComment, 3);

struct OutputModuleSuite {
    static constexpr const char* kName = "AEGP Output Module Suite";
    static constexpr int32 kVersion = 4;
    Err (*GetNumOutputModulesForRQItem)(RQItem item, int32* outCount);
    Err (*GetOutputModuleByIndex)(RQItem item, int32 index, OutputModule* outModule);
    // The module's format name and info text as UTF-16 in new handles.
    Err (*GetExtraOutputModuleInfo)(RQItem item, OutputModule module, MemHandle* outFormat,
                                    MemHandle* outInfo, uint8* outIsSequence, uint8* outMultiFrame);
};
AE_PIN(OutputModuleSuite, GetExtraOutputModuleInfo, 2);

struct CompSuite {
    static constexpr const char* kName = "AEGP Comp Suite";
    static constexpr int32 kVersion = 21;
    Err (*GetItemFromComp)(Comp comp, Item* outItem);
    Err (*GetCompDisplayStartTime)(Comp comp, Time* outTime);
    Err (*GetCompWorkAreaStart)(Comp comp, Time* outTime);
    Err (*GetCompWorkAreaDuration)(Comp comp, Time* outTime);
    Err (*GetCompDisplayDropFrame)(Comp comp, uint8* outDropFrame);
};
AE_PIN(CompSuite, GetCompDisplayDropFrame, 4);

struct ItemSuite {
    static constexpr const char* kName = "AEGP Item Suite";
    static constexpr int32 kVersion = 13;
    Err (*GetItemID)(Item item, int32* outId);
};

struct ProjSuite {
    static constexpr const char* kName = "AEGP Proj Suite";
    static constexpr int32 kVersion = 9;
    Err (*GetProjectByIndex)(int32 index, Project* outProject);
    // The project file's path as UTF-16 in a new handle; empty for an unsaved project.
    Err (*GetProjectPath)(Project project, MemHandle* outPath);
};
AE_PIN(ProjSuite, GetProjectPath, 1);

struct AnsiSuite {
    static constexpr const char* kName = "PF ANSI Suite";
    static constexpr int32 kVersion = 1;
    // The C library's strcpy: unbounded, so callers hand it texts that fit.
    char* (*Strcpy)(char* destination, const char* source);
};

// 16 bits per component; the high byte is the 8-bit value.
struct AppColor {
    uint16 red, green, blue;
};

// The interface colours AppGetColor is asked for, by colour type (ours: the ones the settings
// dialog takes from the host).
constexpr int32 kAppColorPanelText = 2;
constexpr int32 kAppColorButtonShadow = 6; // under hovered and pressed buttons
constexpr int32 kAppColorPanelShade = 8;
constexpr int32 kAppColorPanelShadeLight = 10;
constexpr int32 kAppColorButtonFill = 13;
constexpr int32 kAppColorHighlight = 54;
constexpr int32 kAppColorButtonText = 55;

// Versions 6 and 7 share one layout (ours).
struct AppSuiteTable {
    Err (*AppGetBgColor)(AppColor* outColor);
    Err (*AppGetColor)(int32 colorType, AppColor* outColor);
    Err (*IsRenderEngine)(uint8* outIsRenderEngine); // 1: the headless render engine
};
AE_PIN(AppSuiteTable, IsRenderEngine, 2);
struct AppSuite6 : AppSuiteTable {
    static constexpr const char* kName = "PF AE App Suite";
    static constexpr int32 kVersion = 6;
};
struct AppSuite7 : AppSuiteTable {
    static constexpr const char* kName = "PF AE App Suite";
    static constexpr int32 kVersion = 7;
};

#undef AE_PIN

} // namespace ae
