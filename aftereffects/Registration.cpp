// The entry's work: two output modules, "Tessavox .mov" and "Tessavox .mp4", each with its
// descriptor and callback table, then the Composition-menu items and their hooks.

#include "aftereffects/AeAdapterGlobals.h"
#include "aftereffects/CallbackGuard.h"
#include "aftereffects/Callbacks.h"

#include <array>
#include <cstring>

namespace {

// One module's fixed facts: the index that selects it, the name it registers under, its signature
// and create-type codes, and the three-letter extension that TVXAE_ConstructModuleInfo copies
// after a dot.
struct ModuleRow {
    int index;
    const char* name;
    ae::uint32 signature;
    ae::uint32 createType;
    const char* extension;
};
// The entry registers kModules[0] and kModules[1] by position, so the .mov row must stay first and
// the .mp4 row second.
constexpr std::array<ModuleRow, 2> kModules = {{
    {kMovModuleIndex, "Tessavox .mov", ae::FourCC('T', 'V', 'X', '0'),
     ae::FourCC('M', 'O', 'V', '_'), "mov"},
    {kMp4ModuleIndex, "Tessavox .mp4", ae::FourCC('T', 'V', 'X', '1'),
     ae::FourCC('M', 'P', '4', '_'), "mp4"},
}};
// Both modules share this creator code; only the signature, type, name and extension tell them
// apart.
constexpr ae::uint32 kCreator = ae::FourCC('T', 'V', 'X', 'D');

// A linear search over the rows. An index that matches neither row gives nullptr, which
// TVXAE_ConstructModuleInfo answers with kErrStruct. The pointer names a static constexpr row, so
// it stays valid for the program's life.
const ModuleRow* RowOf(int moduleIndex) {
    for (const ModuleRow& row : kModules) {
        if (row.index == moduleIndex) {
            return &row;
        }
    }
    return nullptr;
}

// Per-module entries: the host's arguments, plus the module's index and plug-in id.
template <int Index>
ae::Err InitOutputSpecOf(const ae::BasicData* basic, ae::OutSpec spec, ae::uint8* interacted) {
    // The host's callback signature has no argument for the module. Each module therefore gets its
    // own instantiation with Index fixed at compile time, so a table built for one module always
    // reaches the core with that module's index and plug-in id.
    return GuardCallback("InitOutputSpec", ae::kErrGeneric, [&] {
        // Only this call passes the index itself as well as the plug-in id.
        return TVXAE_InitOutputSpec(basic, spec, interacted, Index, ModulePluginId(Index));
    });
}
template <int Index>
ae::Err GetFlatOutputOptionsOf(const ae::BasicData* basic, ae::OutSpec spec, ae::MemHandle* flat) {
    return GuardCallback("GetFlatOutputOptions", ae::kErrGeneric, [&] {
        return TVXAE_GetFlatOutputOptions(basic, spec, flat, ModulePluginId(Index));
    });
}
template <int Index>
ae::Err StartAddingOf(const ae::BasicData* basic, ae::OutSpec spec, ae::int32 flags) {
    return GuardCallback("StartAdding", ae::kErrGeneric, [&] {
        return TVXAE_StartAdding(basic, spec, flags, ModulePluginId(Index));
    });
}
template <int Index>
ae::Err AddFrameOf(const ae::BasicData* basic, ae::OutSpec spec, ae::int32 frameIndex,
                   ae::int32 frameCount, const ae::World* world) {
    return GuardCallback("AddFrame", ae::kErrGeneric, [&] {
        return TVXAE_AddFrame(basic, spec, frameIndex, frameCount, world, ModulePluginId(Index));
    });
}

// Shared slots, guarded the same way.
ae::Err DisposeOutputOptions(const ae::BasicData* basic, ae::MemHandle options) {
    // The second argument to GuardCallback is chosen per slot: kErrGeneric for most,
    // kErrUseDefault for SetOutputFile, and kErrNone for EndAdding and the two menu hooks.
    return GuardCallback("DisposeOutputOptions", ae::kErrGeneric,
                         [&] { return TVXAE_DisposeOutputOptions(basic, options); });
}
ae::Err UserOptionsDialog(const ae::BasicData* basic, ae::OutSpec spec, const ae::World* world,
                          ae::uint8* interacted) {
    return GuardCallback("UserOptionsDialog", ae::kErrGeneric,
                         [&] { return TVXAE_UserOptionsDialog(basic, spec, world, interacted); });
}
ae::Err GetOutputInfo(const ae::BasicData* basic, ae::OutSpec spec, ae::Verbiage* verbiage) {
    return GuardCallback("GetOutputInfo", ae::kErrGeneric,
                         [&] { return TVXAE_GetOutputInfo(basic, spec, verbiage); });
}
ae::Err SetOutputFile(const ae::BasicData* basic, ae::OutSpec spec, const char16_t* path) {
    // kErrUseDefault is also the code TVXAE_SetOutputFile itself returns.
    return GuardCallback("SetOutputFile", ae::kErrUseDefault,
                         [&] { return TVXAE_SetOutputFile(basic, spec, path); });
}
ae::Err EndAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32 flags) {
    return GuardCallback("EndAdding", ae::kErrNone,
                         [&] { return TVXAE_EndAdding(basic, spec, flags); });
}
ae::Err AddSoundChunk(const ae::BasicData* basic, ae::OutSpec spec, const ae::Time* start,
                      ae::uint32 count, const void* samples) {
    return GuardCallback("AddSoundChunk", ae::kErrGeneric,
                         [&] { return TVXAE_AddSoundChunk(basic, spec, start, count, samples); });
}

template <int Index> void FillFunctionBlock(ae::FunctionBlock& block) {
    // Zeroing first leaves every slot this function does not assign null.
    std::memset(&block, 0, sizeof block);
    // Four slots are bound to Index: InitOutputSpec, GetFlatOutputOptions, StartAdding and
    // AddFrame. Every other slot holds the same function in both modules' tables.
    block.InitOutputSpec = InitOutputSpecOf<Index>;
    block.GetFlatOutputOptions = GetFlatOutputOptionsOf<Index>;
    block.DisposeOutputOptions = DisposeOutputOptions;
    block.UserOptionsDialog = UserOptionsDialog;
    block.GetOutputInfo = GetOutputInfo;
    block.OutputInfoChanged = TVXAE_OutputInfoChanged;
    block.SetOutputFile = SetOutputFile;
    block.StartAdding = StartAddingOf<Index>;
    block.AddFrame = AddFrameOf<Index>;
    block.EndAdding = EndAdding;
    block.WriteLabels = TVXAE_WriteLabels;
    block.GetSizes = TVXAE_GetSizes;
    block.Flush = TVXAE_Flush;
    block.AddSoundChunk = AddSoundChunk;
    block.Idle = TVXAE_Idle;
    block.GetDepths = TVXAE_GetDepths;
    block.GetOutputSuffix = TVXAE_GetOutputSuffix;
    block.SetUserData = TVXAE_SetUserData;
    block.AddMarker = TVXAE_AddMarker;
}

// RegisterMenus installs this hook for all commands, ahead of the host's handling, so it is also
// called for commands that are not the adapter's.
ae::Err CommandHook(void* pluginRefcon, void* commandRefcon, ae::int32 command, ae::int32 priority,
                    ae::uint8 alreadyHandled, ae::uint8* handled) {
    return GuardCallback("CommandHook", ae::kErrNone, [&] {
        return TVXAE_CommandHook(pluginRefcon, commandRefcon, command, priority, alreadyHandled,
                                 handled);
    });
}
ae::Err UpdateMenuHook(void* pluginRefcon, void* updateRefcon, ae::int32 windowType) {
    return GuardCallback("UpdateMenuHook", ae::kErrNone, [&] {
        return TVXAE_UpdateMenuHook(pluginRefcon, updateRefcon, windowType);
    });
}

// One module: its plug-in id, descriptor and table; the first failing step ends it.
ae::Err RegisterModule(AeHostSuites& suites, const ModuleRow& row, ae::ModuleInfo& info,
                       ae::FunctionBlock& callbacks, ae::int32& pluginId) {
    const ae::UtilitySuite7* utility = suites.Get<ae::UtilitySuite7>();
    const ae::RegisterSuite* registry = suites.Get<ae::RegisterSuite>();
    if (utility == nullptr || registry == nullptr) {
        return ae::kErrMissingSuite;
    }
    // Writes the plug-in id through the reference, so g.movPluginId or g.mp4PluginId is set even
    // when a later step fails.
    if (const ae::Err err = utility->RegisterWithAEGP(nullptr, row.name, &pluginId)) {
        return err;
    }
    // The descriptor is built into the caller's info. The entry passes one static ModuleInfo to
    // both modules, so the .mp4 call overwrites the .mov descriptor once the .mov call has
    // finished.
    if (const ae::Err err = TVXAE_ConstructModuleInfo(suites, &info, row.index)) {
        return err;
    }
    // The last step hands the id, descriptor and callback table to the host, and its error becomes
    // this function's result.
    return registry->RegisterIO(pluginId, nullptr, &info, &callbacks);
}

// RegisterMenus passes 6, 7 and 8 as afterItem, in the order the items are inserted.
ae::Err InsertMenuItem(const ae::CommandSuite& commands, ae::int32 command, const char* text,
                       ae::int32 afterItem) {
    return commands.InsertMenuCommand(command, text, ae::kCompositionMenu, afterItem);
}

ae::Err RegisterMenus(AeHostSuites& suites, ae::int32 pluginId) {
    AeAdapterGlobals& g = Globals();
    const ae::CommandSuite* commands = suites.Get<ae::CommandSuite>();
    if (commands == nullptr) {
        return ae::kErrMissingSuite;
    }
    // Only the third call's result counts: a command that was not given stays 0 and its steps
    // are skipped below.
    commands->GetUniqueCommand(&g.separatorCommand);
    commands->GetUniqueCommand(&g.settingsCommand);
    ae::Err result = commands->GetUniqueCommand(&g.describeCommand);

    // The separator needs both its own command and a successful third allocation.
    if (g.separatorCommand != 0 && result == ae::kErrNone) {
        result = InsertMenuItem(*commands, g.separatorCommand, "-", 6);
    }
    // Everything after the separator depends on the settings command. Without it no hook is
    // registered and the describe item is not inserted, even when the describe command was given.
    if (g.settingsCommand != 0) {
        // Cleared whenever the settings command exists, even if its menu item then fails to
        // insert.
        g.settingsDialogOpen = false;
        if (result == ae::kErrNone) {
            result = InsertMenuItem(*commands, g.settingsCommand, "Tessavox Settings", 7);
        }
        const ae::RegisterSuite* registry = nullptr;
        if (result == ae::kErrNone) {
            registry = suites.Get<ae::RegisterSuite>();
            if (registry == nullptr) {
                return ae::kErrMissingSuite;
            }
            // Hooks every command, before the host handles it, with no refcon.
            result = registry->RegisterCommandHook(pluginId, ae::kHookBeforeHost, ae::kAllCommands,
                                                   CommandHook, nullptr);
        }
        // registry is non-null here: result can only still be kErrNone if the branch above fetched
        // the suite and RegisterCommandHook succeeded.
        if (result == ae::kErrNone) {
            result = registry->RegisterUpdateMenuHook(pluginId, UpdateMenuHook, nullptr);
        }
        if (g.describeCommand != 0 && result == ae::kErrNone) {
            result =
                InsertMenuItem(*commands, g.describeCommand, "Describe Codecs in RQ Comments", 8);
        }
    }
    // Any failing step is reported once with one generic message, and its error is returned. For
    // example, a separator insertion that fails with error e skips the settings item, both hooks
    // and the describe item. settingsDialogOpen is still cleared, the failure is reported, and e
    // is returned.
    if (result != ae::kErrNone) {
        const ae::UtilitySuite7* utility = suites.Get<ae::UtilitySuite7>();
        // Without the utility suite nothing is reported, and kErrMissingSuite replaces the failing
        // step's error.
        if (utility == nullptr) {
            return ae::kErrMissingSuite;
        }
        utility->ReportInfo(pluginId, "Tessavox error initializing menus");
    }
    return result;
}

} // namespace

// Fills one module's descriptor from its row. A null info, or an index not in kModules, gives
// kErrStruct before any suite is fetched.
ae::Err TVXAE_ConstructModuleInfo(AeHostSuites& suites, ae::ModuleInfo* info, int moduleIndex) {
    const ModuleRow* row = RowOf(moduleIndex);
    if (info == nullptr || row == nullptr) {
        return ae::kErrStruct;
    }
    const ae::AnsiSuite* ansi = suites.Get<ae::AnsiSuite>();
    if (ansi == nullptr) {
        return ae::kErrMissingSuite;
    }
    // Zeroing first leaves every field not set below at zero.
    std::memset(info, 0, sizeof *info);
    info->signature = row->signature;
    // Both names fit the field with room to spare.
    static_assert(sizeof("Tessavox .mov") <= sizeof(info->name));
    ansi->Strcpy(info->name, row->name);
    info->flags = ae::kModuleFlags;
    info->flags2 = ae::kModuleFlags2;
    info->maxWidth = ae::kModuleMaxSize;
    info->maxHeight = ae::kModuleMaxSize;
    // Each module has one file type and one extension, with no clips and no auxiliary extensions.
    info->fileTypeCount = 1;
    info->extensionCount = 1;
    info->clipCount = 0;
    info->createType = row->createType;
    info->createCreator = kCreator;
    // The create extension is a dot followed by exactly three bytes of the row's extension, e.g.
    // ".mov". No terminator is copied, so any later bytes keep the zeros from the memset.
    info->createExtension[0] = '.';
    std::memcpy(info->createExtension + 1, row->extension, 3);
    info->auxExtensionCount = 0;
    return ae::kErrNone;
}

ae::Err TVXAE_ConstructFunctionBlock(ae::FunctionBlock* callbacks) {
    if (callbacks == nullptr) {
        return ae::kErrStruct;
    }
    FillFunctionBlock<kMp4ModuleIndex>(*callbacks);
    return ae::kErrNone;
}

ae::Err TVXAE_EntryPoint(const ae::BasicSuite* basicSuite, ae::int32 majorVersion,
                         ae::int32 minorVersion, ae::int32 pluginId) {
    AeAdapterGlobals& g = Globals();
    // The versions are stored before the check, so they are recorded even for a host this code
    // does not serve.
    g.majorVersion = majorVersion;
    g.minorVersion = minorVersion;
    // Such a host gets success with nothing registered: no modules and no menus, with basicSuite
    // and pluginId left unset.
    if (majorVersion >= ae::kFirstUnknownMajorVersion) {
        return ae::kErrNone;
    }
    AeHostSuites suites(basicSuite);
    // The host copies both at registration; the module keeps them for its life all the same.
    static ae::ModuleInfo info;
    static ae::FunctionBlock movCallbacks;
    static ae::FunctionBlock mp4Callbacks;

    // A module that cannot be registered is simply not offered: its failure is not the entry's.
    FillFunctionBlock<kMovModuleIndex>(movCallbacks);
    // The .mp4 module is tried only when the .mov one registered and the .mp4 table was built. A
    // .mov failure leaves both modules out, and the .mp4 result is not checked.
    if (RegisterModule(suites, kModules[0], info, movCallbacks, g.movPluginId) == ae::kErrNone &&
        TVXAE_ConstructFunctionBlock(&mp4Callbacks) == ae::kErrNone) {
        RegisterModule(suites, kModules[1], info, mp4Callbacks, g.mp4PluginId);
    }

    // Stored whatever happened to the modules; the entry's answer is the menus' result alone.
    g.basicSuite = basicSuite;
    g.pluginId = pluginId;
    return RegisterMenus(suites, pluginId);
}
