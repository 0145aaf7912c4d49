// The suites tvx-ae-host serves. Every function counts its call (and answers a planned failure
// instead of working); texts handed out in handles become the caller's to free.

#include "core/util/TextConversion.h"
#include "hostapi/aftereffects/AeSuites.h"
#include "testhosts/aftereffects/AeHost.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace tvx::aehost {

namespace {

// Returned for a null required pointer, an index out of range, an unknown command, or a handle
// that the handle table rejects. A planned failure code from the plan is never this value unless
// the plan names it.
constexpr ae::Err kBadArgument = -1020; // ours: a null out pointer or unknown reference
// Returned only by GetItemFromComp, when the comp record's hasItem is false, so a plug-in can tell
// a comp with no item from a bad argument.
constexpr ae::Err kNoItem = -1021;      // ours: the comp has no item

// The running host that every suite function here works on. RequireHost is given a message naming
// the case where a suite is called while no host is current.
AeHost& Host() {
    return testhost::RequireHost(AeHost::Current(),
                                 "tvx-ae-host: a suite was called with no host running");
}

// Counts the call under `name` and, when the plan holds a failure for this ordinal, returns that
// code at once. It comes before any argument checks, so a planned failure is answered even for
// null pointers. It expands to a bare `if` block, so it stands as the first statement of a
// function.
#define TVX_HOST_CALL(name)                                                                        \
    if (const auto planned = Host().OnCall(name)) {                                                \
        return *planned;                                                                           \
    }

// A UTF-16 text with its terminator, in a new host handle. The host's texts are checked as they
// come in: one that has no exact UTF-16 form here is the host's own fault.
ae::MemHandle TextHandle(const std::string& what, const std::string& utf8) {
    // Bad UTF-8 is only recorded as a problem; conversion still goes ahead, so the caller still
    // gets a handle.
    if (!tvx::IsValidUtf8(utf8)) {
        Host().AddProblem("the host handed over a " + what + " that is not UTF-8 text");
    }
    // The conversion comes after the check, so the problem is recorded before any text is handed
    // out.
    const std::u16string text = tvx::Utf8ToUtf16(utf8);
    // One char16_t more than the text, all zero, so the last unit is the terminator. For example,
    // "ab" takes 2 units and so 6 bytes, with the last two bytes zero.
    std::vector<std::uint8_t> bytes((text.size() + 1) * sizeof(char16_t), 0);
    // Only the text's own units are copied; the zeroed tail stays as the terminator.
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
    // Each call makes a fresh handle named by `what` in the host's handle table.
    return Host().Handles().NewWithBytes(what, bytes);
}

// The OutSpec is returned unchanged, so it must already convert to OutSpecRec*; the helper only
// names the record type at each use.
ae::OutSpecRec* Spec(ae::OutSpec spec) {
    return spec;
}

// ---- register, utility, command -------------------------------------------------------------

ae::Err RegisterIO(ae::int32 pluginId, void* refcon, const ae::ModuleInfo* info,
                   const ae::FunctionBlock* callbacks) {
    // Planned failures are answered before the null checks, as in every function using the macro.
    TVX_HOST_CALL("AEGP_RegisterIO");
    if (info == nullptr || callbacks == nullptr) {
        return kBadArgument;
    }
    RegistrationRecord& reg = Host().MutableRegistration();
    ModuleRegistration module;
    module.pluginId = pluginId;
    module.refcon = refcon;
    // The descriptor and the callback block are copied by value into the record, so the plug-in's
    // own structs need not outlive this call.
    module.info = *info;
    module.callbacks = *callbacks;
    // memchr over the whole fixed-size name array tells whether any terminator is present. If none
    // is, the copy is cut at its last byte, so later reads of module.info.name stay inside the
    // array.
    if (std::memchr(info->name, 0, sizeof info->name) == nullptr) {
        Host().AddProblem("a module descriptor's name has no terminator");
        module.info.name[sizeof module.info.name - 1] = 0;
    }
    // The name comes from earlier RegisterWithAEGP calls with the same id, so that registration
    // must come first for it to be found. If several names share the id, the last one wins; with
    // none, aegpName keeps its default.
    for (const auto& [name, id] : reg.aegpNames) {
        if (id == pluginId) {
            module.aegpName = name;
        }
    }
    // Modules are kept in the order they were registered.
    reg.modules.push_back(module);
    return ae::kErrNone;
}

ae::Err RegisterCommandHook(ae::int32 pluginId, ae::int32 priority, ae::int32 command,
                            ae::CommandHook hook, void*) {
    TVX_HOST_CALL("AEGP_RegisterCommandHook");
    if (hook == nullptr) {
        return kBadArgument;
    }
    // Nothing checks for duplicates, so registering the same hook twice keeps two entries.
    Host().MutableRegistration().commandHooks.push_back({pluginId, priority, command, hook});
    return ae::kErrNone;
}

ae::Err RegisterUpdateMenuHook(ae::int32 pluginId, ae::UpdateMenuHook hook, void*) {
    TVX_HOST_CALL("AEGP_RegisterUpdateMenuHook");
    if (hook == nullptr) {
        return kBadArgument;
    }
    Host().MutableRegistration().updateMenuHooks.push_back({pluginId, hook});
    return ae::kErrNone;
}

ae::Err ReportInfo(ae::int32 pluginId, const char* text) {
    TVX_HOST_CALL("AEGP_ReportInfo");
    // A null text is echoed and kept as an empty line.
    const std::string line = text ? text : "";
    std::fprintf(stderr, "tvx-ae-host: report from plug-in %d: %s\n", int(pluginId), line.c_str());
    Host().MutableRegistration().reports.push_back(line);
    return ae::kErrNone;
}

ae::Err RegisterWithAEGP(void*, const char* name, ae::int32* outPluginId) {
    TVX_HOST_CALL("AEGP_RegisterWithAEGP");
    if (name == nullptr || outPluginId == nullptr) {
        return kBadArgument;
    }
    *outPluginId = Host().NextPluginId();
    // The name is paired with the id just handed out; RegisterIO later looks the name up by this
    // id.
    Host().MutableRegistration().aegpNames.emplace_back(name, *outPluginId);
    return ae::kErrNone;
}

ae::Err GetMainHWND(void** outWindow) {
    TVX_HOST_CALL("AEGP_GetMainHWND");
    if (outWindow == nullptr) {
        return kBadArgument;
    }
    *outWindow = nullptr; // no host window on this machine
    return ae::kErrNone;
}

ae::Err WriteToOSConsole(const char* text) {
    TVX_HOST_CALL("AEGP_WriteToOSConsole");
    // A null text is written as an empty one.
    Host().WriteConsole(text ? text : "");
    return ae::kErrNone;
}

ae::Err GetUniqueCommand(ae::int32* outCommand) {
    TVX_HOST_CALL("AEGP_GetUniqueCommand");
    if (outCommand == nullptr) {
        return kBadArgument;
    }
    *outCommand = Host().NextCommand();
    // Every command handed out is remembered, so that SetCommandEnabled can refuse commands the
    // plug-in was not given.
    Host().MutableRegistration().commandsGiven.push_back(*outCommand);
    return ae::kErrNone;
}

ae::Err InsertMenuCommand(ae::int32 command, const char* text, ae::int32 menu,
                          ae::int32 afterItem) {
    TVX_HOST_CALL("AEGP_InsertMenuCommand");
    // The command is recorded as given, with no check against commandsGiven here. A null text is
    // stored as empty.
    Host().MutableRegistration().menuItems.push_back({command, text ? text : "", menu, afterItem});
    return ae::kErrNone;
}

// Only a command the plug-in was given is its to enable or disable.
ae::Err SetCommandEnabled(ae::int32 command, bool enabled) {
    // Calls are not counted here; EnableCommand and DisableCommand each count under their own
    // names before calling this.
    RegistrationRecord& reg = Host().MutableRegistration();
    if (std::find(reg.commandsGiven.begin(), reg.commandsGiven.end(), command) ==
        reg.commandsGiven.end()) {
        Host().AddProblem("the plug-in changed menu command " + std::to_string(command) +
                          ", which it was not given");
        return kBadArgument;
    }
    // Keyed by command, so the last enable or disable of a command wins.
    reg.commandEnabled[command] = enabled;
    return ae::kErrNone;
}

ae::Err EnableCommand(ae::int32 command) {
    TVX_HOST_CALL("AEGP_EnableCommand");
    return SetCommandEnabled(command, true);
}

ae::Err DisableCommand(ae::int32 command) {
    TVX_HOST_CALL("AEGP_DisableCommand");
    return SetCommandEnabled(command, false);
}

// ---- output specs ---------------------------------------------------------------------------

ae::Err GetOutSpecOptionsHandle(ae::OutSpec spec, ae::MemHandle* out) {
    TVX_HOST_CALL("AEGP_GetOutSpecOptionsHandle");
    if (spec == nullptr || out == nullptr) {
        return kBadArgument;
    }
    *out = Spec(spec)->options;
    return ae::kErrNone;
}

ae::Err SetOutSpecOptionsHandle(ae::OutSpec spec, ae::MemHandle options, ae::MemHandle* old) {
    TVX_HOST_CALL("AEGP_SetOutSpecOptionsHandle");
    if (spec == nullptr || old == nullptr) {
        return kBadArgument;
    }
    // Null is accepted and clears the options. Any other handle must be alive in the host's table,
    // or it is refused with a recorded problem.
    if (options != nullptr && !Host().Handles().IsAlive(options)) {
        Host().AddProblem("installed options that are not a live handle");
        return kBadArgument;
    }
    *old = Spec(spec)->options;
    Spec(spec)->options = options;
    return ae::kErrNone;
}

ae::Err GetOutSpecFilePath(ae::OutSpec spec, ae::MemHandle* outPath, ae::uint8* reserved) {
    TVX_HOST_CALL("AEGP_GetOutSpecFilePath");
    if (spec == nullptr || outPath == nullptr) {
        return kBadArgument;
    }
    *outPath = TextHandle("output path", Spec(spec)->facts.outputPath);
    if (reserved != nullptr) {
        *reserved = 0;
    }
    return ae::kErrNone;
}

// Shared shape of the single-value getters: planned failure first, then the null checks, then the
// store. The value is built by the caller before the call, which is why each caller guards with
// `spec ?` so that building the argument never reads through a null spec.
template <class T> ae::Err Answer(const char* name, ae::OutSpec spec, T* out, const T& value) {
    if (const auto planned = Host().OnCall(name)) {
        return *planned;
    }
    if (spec == nullptr || out == nullptr) {
        return kBadArgument;
    }
    *out = value;
    return ae::kErrNone;
}

ae::Err GetOutSpecDuration(ae::OutSpec spec, ae::Time* out) {
    // The null-spec fallback only fills the argument. It is never stored, because Answer returns
    // kBadArgument first.
    return Answer("AEGP_GetOutSpecDuration", spec, out, spec ? spec->facts.duration : ae::Time{});
}
ae::Err GetOutSpecDimensions(ae::OutSpec spec, ae::int32* width, ae::int32* height) {
    TVX_HOST_CALL("AEGP_GetOutSpecDimensions");
    // Both outputs are required; unlike Answer, there is no partial answer.
    if (spec == nullptr || width == nullptr || height == nullptr) {
        return kBadArgument;
    }
    *width = spec->facts.width;
    *height = spec->facts.height;
    return ae::kErrNone;
}
ae::Err GetOutSpecDepth(ae::OutSpec spec, ae::int32* out) {
    return Answer("AEGP_GetOutSpecDepth", spec, out, spec ? spec->facts.depth : 0);
}
ae::Err GetOutSpecFPS(ae::OutSpec spec, ae::Fixed* out) {
    return Answer("AEGP_GetOutSpecFPS", spec, out, spec ? spec->facts.fps : 0);
}
ae::Err GetOutSpecAlphaLabel(ae::OutSpec spec, ae::AlphaLabel* out) {
    return Answer("AEGP_GetOutSpecAlphaLabel", spec, out,
                  spec ? spec->facts.alpha : ae::AlphaLabel{});
}
ae::Err GetOutSpecInterlaceLabel(ae::OutSpec spec, ae::InterlaceLabel* out) {
    return Answer("AEGP_GetOutSpecInterlaceLabel", spec, out,
                  spec ? spec->facts.interlace : ae::InterlaceLabel{});
}
ae::Err GetOutSpecPixelAspect(ae::OutSpec spec, ae::Ratio* out) {
    // The 1:1 fallback is the argument for a null spec only, and is never stored.
    return Answer("AEGP_GetOutSpecPixelAspect", spec, out,
                  spec ? spec->facts.pixelAspect : ae::Ratio{1, 1});
}
ae::Err GetOutSpecSoundChannels(ae::OutSpec spec, ae::int32* out) {
    return Answer("AEGP_GetOutSpecSoundChannels", spec, out, spec ? spec->facts.soundChannels : 0);
}
ae::Err GetOutSpecSoundSampleSize(ae::OutSpec spec, ae::int32* out) {
    return Answer("AEGP_GetOutSpecSoundSampleSize", spec, out,
                  spec ? spec->facts.soundSampleSize : 0);
}
ae::Err GetOutSpecSoundEncoding(ae::OutSpec spec, ae::int32* out) {
    return Answer("AEGP_GetOutSpecSoundEncoding", spec, out, spec ? spec->facts.soundEncoding : 0);
}
ae::Err GetOutSpecSoundRate(ae::OutSpec spec, double* out) {
    return Answer("AEGP_GetOutSpecSoundRate", spec, out, spec ? spec->facts.soundRate : 0.0);
}
ae::Err GetOutSpecOutputModule(ae::OutSpec spec, ae::RQItem* item, ae::OutputModule* module) {
    TVX_HOST_CALL("AEGP_GetOutSpecOutputModule");
    // Both outputs are required. They receive the spec's own item and module pointers.
    if (spec == nullptr || item == nullptr || module == nullptr) {
        return kBadArgument;
    }
    *item = spec->item;
    *module = spec->module;
    return ae::kErrNone;
}

// ---- memory ---------------------------------------------------------------------------------

ae::Err NewMemHandle(ae::int32 pluginId, const char* what, ae::uint32 size, ae::int32 flags,
                     ae::MemHandle* out) {
    // A null `what` names the handle as empty. A pluginId of 0 is passed to the table as owner -1.
    // Of the flags, only the clear bit is looked at.
    TVX_HOST_CALL("AEGP_NewMemHandle");
    if (out == nullptr) {
        return kBadArgument;
    }
    *out = Host().Handles().New(what ? what : "", pluginId == 0 ? -1 : pluginId, size,
                                (flags & ae::kMemFlagClear) != 0);
    return ae::kErrNone;
}

// A planned failure of a release still releases: what the plug-in does with the answer is what
// is being tried, and a host that kept the handle would only hide that behind a leak.
ae::Err FreeMemHandle(ae::MemHandle handle) {
    // The plan is consulted first, so the call is counted and any planned code is taken. A free
    // that the table rejects still answers kBadArgument, which overrides a planned code.
    const auto planned = Host().OnCall("AEGP_FreeMemHandle");
    if (!Host().Handles().Free(handle)) {
        return kBadArgument;
    }
    return planned.value_or(ae::kErrNone);
}

// On a failed lock, *out is still written (with null) before the error is returned.
ae::Err LockMemHandle(ae::MemHandle handle, void** out) {
    TVX_HOST_CALL("AEGP_LockMemHandle");
    if (out == nullptr) {
        return kBadArgument;
    }
    *out = Host().Handles().Lock(handle);
    return *out != nullptr ? ae::kErrNone : kBadArgument;
}

ae::Err UnlockMemHandle(ae::MemHandle handle) {
    // Same order as FreeMemHandle: the unlock is done first, and the planned code is returned only
    // afterwards.
    const auto planned = Host().OnCall("AEGP_UnlockMemHandle");
    if (!Host().Handles().Unlock(handle)) {
        return kBadArgument;
    }
    return planned.value_or(ae::kErrNone);
}

ae::Err GetMemHandleSize(ae::MemHandle handle, ae::uint32* out) {
    TVX_HOST_CALL("AEGP_GetMemHandleSize");
    // The handle's size field is read only after IsAlive confirms the handle is live.
    if (out == nullptr || !Host().Handles().IsAlive(handle)) {
        return kBadArgument;
    }
    *out = handle->size;
    return ae::kErrNone;
}

// The name argument is ignored; only the table's answer to the resize decides the result.
ae::Err ResizeMemHandle(const char*, ae::uint32 size, ae::MemHandle handle) {
    TVX_HOST_CALL("AEGP_ResizeMemHandle");
    return Host().Handles().Resize(handle, size) ? ae::kErrNone : kBadArgument;
}

// ---- render queue, comps, items, projects ---------------------------------------------------

ae::Err GetNumRQItems(ae::int32* out) {
    TVX_HOST_CALL("AEGP_GetNumRQItems");
    if (out == nullptr) {
        return kBadArgument;
    }
    *out = ae::int32(Host().Project().items.size());
    return ae::kErrNone;
}

ae::Err GetRQItemByIndex(ae::int32 index, ae::RQItem* out) {
    TVX_HOST_CALL("AEGP_GetRQItemByIndex");
    auto& items = Host().Project().items;
    // A negative index is rejected before the cast to size_t, so it cannot wrap into a huge index.
    if (out == nullptr || index < 0 || std::size_t(index) >= items.size()) {
        return kBadArgument;
    }
    *out = items[std::size_t(index)].get();
    return ae::kErrNone;
}

ae::Err GetCompFromRQItem(ae::RQItem item, ae::Comp* out) {
    TVX_HOST_CALL("AEGP_GetCompFromRQItem");
    // An item whose comp is null counts as a bad argument.
    if (item == nullptr || out == nullptr || item->comp == nullptr) {
        return kBadArgument;
    }
    *out = item->comp;
    return ae::kErrNone;
}

ae::Err SetComment(ae::RQItem item, const char* comment) {
    TVX_HOST_CALL("AEGP_SetComment");
    // Both pointers are required; a null comment is refused rather than treated as empty.
    if (item == nullptr || comment == nullptr) {
        return kBadArgument;
    }
    // The comment field holds UTF-8: anything else would show as garbage in the queue.
    if (!tvx::IsValidUtf8(comment)) {
        Host().AddProblem("a render-queue comment that is not UTF-8");
        return kBadArgument;
    }
    // The comment is stored in the item only after it passes the check.
    item->comment = comment;
    return ae::kErrNone;
}

ae::Err GetNumOutputModulesForRQItem(ae::RQItem item, ae::int32* out) {
    TVX_HOST_CALL("AEGP_GetNumOutputModulesForRQItem");
    if (item == nullptr || out == nullptr) {
        return kBadArgument;
    }
    *out = ae::int32(item->modules.size());
    return ae::kErrNone;
}

ae::Err GetOutputModuleByIndex(ae::RQItem item, ae::int32 index, ae::OutputModule* out) {
    TVX_HOST_CALL("AEGP_GetOutputModuleByIndex");
    // Same bounds rule as GetRQItemByIndex, applied to the item's own module list.
    if (item == nullptr || out == nullptr || index < 0 ||
        std::size_t(index) >= item->modules.size()) {
        return kBadArgument;
    }
    *out = item->modules[std::size_t(index)].get();
    return ae::kErrNone;
}

ae::Err GetExtraOutputModuleInfo(ae::RQItem item, ae::OutputModule module, ae::MemHandle* format,
                                 ae::MemHandle* info, ae::uint8* isSequence,
                                 ae::uint8* multiFrame) {
    TVX_HOST_CALL("AEGP_GetExtraOutputModuleInfo");
    // isSequence and multiFrame are optional; format and info are required.
    if (item == nullptr || module == nullptr || format == nullptr || info == nullptr) {
        return kBadArgument;
    }
    *format = TextHandle("format", module->formatName);
    *info = TextHandle("info", module->infoText);
    // When asked, isSequence is always answered 0 and multiFrame always 1.
    if (isSequence != nullptr) {
        *isSequence = 0;
    }
    if (multiFrame != nullptr) {
        *multiFrame = 1;
    }
    return ae::kErrNone;
}

ae::Err GetItemFromComp(ae::Comp comp, ae::Item* out) {
    TVX_HOST_CALL("AEGP_GetItemFromComp");
    if (comp == nullptr || out == nullptr) {
        return kBadArgument;
    }
    // A comp with no item gets kNoItem rather than kBadArgument.
    if (!comp->hasItem) {
        return kNoItem;
    }
    *out = &comp->item;
    return ae::kErrNone;
}

// Same order as Answer, with the value taken by copy. Callers guard on `comp ?` for the same
// reason.
template <class T> ae::Err CompAnswer(const char* name, ae::Comp comp, T* out, T value) {
    if (const auto planned = Host().OnCall(name)) {
        return *planned;
    }
    if (comp == nullptr || out == nullptr) {
        return kBadArgument;
    }
    *out = value;
    return ae::kErrNone;
}

ae::Err GetCompDisplayStartTime(ae::Comp comp, ae::Time* out) {
    return CompAnswer("AEGP_GetCompDisplayStartTime", comp, out,
                      comp ? comp->displayStart : ae::Time{});
}
ae::Err GetCompWorkAreaStart(ae::Comp comp, ae::Time* out) {
    return CompAnswer("AEGP_GetCompWorkAreaStart", comp, out,
                      comp ? comp->workAreaStart : ae::Time{});
}
ae::Err GetCompWorkAreaDuration(ae::Comp comp, ae::Time* out) {
    return CompAnswer("AEGP_GetCompWorkAreaDuration", comp, out,
                      comp ? comp->workAreaDuration : ae::Time{});
}
ae::Err GetCompDisplayDropFrame(ae::Comp comp, ae::uint8* out) {
    return CompAnswer("AEGP_GetCompDisplayDropFrame", comp, out,
                      comp ? comp->dropFrame : ae::uint8(0));
}

ae::Err GetItemID(ae::Item item, ae::int32* out) {
    TVX_HOST_CALL("AEGP_GetItemID");
    if (item == nullptr || out == nullptr) {
        return kBadArgument;
    }
    *out = item->id;
    return ae::kErrNone;
}

ae::Err GetProjectByIndex(ae::int32 index, ae::Project* out) {
    TVX_HOST_CALL("AEGP_GetProjectByIndex");
    // Only index 0 exists: the host serves one project.
    if (out == nullptr || index != 0) {
        return kBadArgument;
    }
    *out = &Host().Project().project;
    return ae::kErrNone;
}

ae::Err GetProjectPath(ae::Project project, ae::MemHandle* out) {
    TVX_HOST_CALL("AEGP_GetProjectPath");
    if (project == nullptr || out == nullptr) {
        return kBadArgument;
    }
    *out = TextHandle("project path", project->path);
    return ae::kErrNone;
}

// ---- effect suites --------------------------------------------------------------------------

// The C library's strcpy, as the host's is; a copy into a field of a host record that would run
// past the field is a problem of the run, and is cut at the field's end instead.
char* Strcpy(char* destination, const char* source) {
    // The call is counted, but a planned code is dropped: strcpy answers with a pointer and has no
    // error code to return.
    Host().OnCall("strcpy");
    if (destination == nullptr || source == nullptr) {
        // A null text gives a recorded problem and no copy; the destination is returned as given.
        Host().AddProblem("strcpy was given a null text");
        return destination;
    }
    const std::size_t length = std::strlen(source);
    // FieldRoom gives the size of a host field starting at `destination`, if it is one. Any other
    // destination gets the plain library copy.
    if (const auto room = Host().FieldRoom(destination)) {
        // The length plus one counts the terminator. For example, a 40-character source into a
        // 32-byte field needs 41, which is more than 32. A problem is recorded, the first 31 bytes
        // are copied, and byte 31 is set to 0.
        if (length + 1 > *room) {
            Host().AddProblem("strcpy of " + std::to_string(length + 1) +
                              " bytes into a host field of " + std::to_string(*room));
            std::memcpy(destination, source, *room - 1);
            destination[*room - 1] = 0;
            return destination;
        }
    }
    return std::strcpy(destination, source);
}

// The host's interface colours, as After Effects' dark interface gives them: light text on dark
// panels and buttons. Each differs a little from its neighbours, so that a colour taken from
// the wrong type shows.
ae::AppColor Grey(int level, int blueShift = 2) {
    // Multiplying by 0x0101 repeats an 8-bit level into both bytes of a 16-bit component.
    // blueShift raises only the third component, so Grey(35) is {0x2323, 0x2323, 0x2525}.
    const auto component = [](int value) { return ae::uint16(value * 0x0101); };
    return {component(level), component(level), component(level + blueShift)};
}

ae::Err AppGetBgColor(ae::AppColor* out) {
    TVX_HOST_CALL("PF_AppGetBgColor");
    if (out == nullptr) {
        return kBadArgument;
    }
    *out = Grey(35);
    return ae::kErrNone;
}

ae::Err AppGetColor(ae::int32 type, ae::AppColor* out) {
    TVX_HOST_CALL("PF_AppGetColor");
    if (out == nullptr) {
        return kBadArgument;
    }
    switch (type) {
    case ae::kAppColorPanelText:
        *out = Grey(178);
        break;
    case ae::kAppColorButtonShadow:
        *out = Grey(18);
        break;
    case ae::kAppColorButtonText:
        *out = Grey(196);
        break;
    case ae::kAppColorButtonFill:
        *out = Grey(28);
        break;
    case ae::kAppColorPanelShade:
        *out = Grey(44);
        break;
    case ae::kAppColorPanelShadeLight:
        *out = Grey(54);
        break;
    case ae::kAppColorHighlight:
        *out = {0x2e2e, 0x9090, 0xd8d8};
        break;
    default: // the many other interface colours: mid greys, one per type
        *out = Grey(96 + (type & 0x3F));
        break;
    }
    return ae::kErrNone;
}

ae::Err IsRenderEngine(ae::uint8* out) {
    TVX_HOST_CALL("PF_IsRenderEngine");
    if (out == nullptr) {
        return kBadArgument;
    }
    *out = Host().Options().renderEngine ? 1 : 0;
    return ae::kErrNone;
}

#undef TVX_HOST_CALL

// ---- the tables -----------------------------------------------------------------------------

struct Tables {
    // Every initialiser here is positional, so each list must follow the member order of its suite
    // struct.
    ae::RegisterSuite registerSuite{RegisterIO, RegisterCommandHook, RegisterUpdateMenuHook};
    ae::UtilitySuite7 utility7{ReportInfo, RegisterWithAEGP};
    ae::UtilitySuite13 utility13{ReportInfo, RegisterWithAEGP, GetMainHWND, WriteToOSConsole};
    ae::CommandSuite command{GetUniqueCommand, InsertMenuCommand, EnableCommand, DisableCommand};
    ae::IOOutSuite ioOut{
        GetOutSpecOptionsHandle, SetOutSpecOptionsHandle, GetOutSpecFilePath,
        GetOutSpecDuration,      GetOutSpecDimensions,    GetOutSpecDepth,
        GetOutSpecFPS,           GetOutSpecAlphaLabel,    GetOutSpecInterlaceLabel,
        GetOutSpecPixelAspect,   GetOutSpecSoundChannels, GetOutSpecSoundSampleSize,
        GetOutSpecSoundEncoding, GetOutSpecSoundRate,     GetOutSpecOutputModule};
    ae::MemorySuite memory{NewMemHandle,    FreeMemHandle,    LockMemHandle,
                           UnlockMemHandle, GetMemHandleSize, ResizeMemHandle};
    ae::RenderQueueItemSuite rqItem{GetNumRQItems, GetRQItemByIndex, GetCompFromRQItem, SetComment};
    ae::OutputModuleSuite outputModule{GetNumOutputModulesForRQItem, GetOutputModuleByIndex,
                                       GetExtraOutputModuleInfo};
    ae::CompSuite comp{GetItemFromComp, GetCompDisplayStartTime, GetCompWorkAreaStart,
                       GetCompWorkAreaDuration, GetCompDisplayDropFrame};
    ae::ItemSuite item{GetItemID};
    ae::ProjSuite proj{GetProjectByIndex, GetProjectPath};
    ae::AnsiSuite ansi{Strcpy};
    // Suites 6 and 7 share the same three functions.
    ae::AppSuite6 app6{{AppGetBgColor, AppGetColor, IsRenderEngine}};
    ae::AppSuite7 app7{{AppGetBgColor, AppGetColor, IsRenderEngine}};
};

const Tables& AllTables() {
    // Built once on first use, so every acquire of a suite hands out the same addresses.
    static const Tables tables;
    return tables;
}

using testhost::Entry;
using testhost::SuiteEntry;

// One entry per Tables member. Adding a suite means changing both the count and the list.
const std::array<SuiteEntry, 14>& Registry() {
    static const std::array<SuiteEntry, 14> entries = [] {
        const Tables& t = AllTables();
        return std::array<SuiteEntry, 14>{
            Entry(t.registerSuite), Entry(t.utility7), Entry(t.utility13), Entry(t.command),
            Entry(t.ioOut),         Entry(t.memory),   Entry(t.rqItem),    Entry(t.outputModule),
            Entry(t.comp),          Entry(t.item),     Entry(t.proj),      Entry(t.ansi),
            Entry(t.app6),          Entry(t.app7)};
    }();
    return entries;
}

// Acquire and release go straight to the host, with no call counting in this file.
ae::Err BasicAcquire(const char* name, ae::int32 version, const void** suite) {
    return Host().AcquireSuite(name, version, suite);
}

ae::Err BasicRelease(const char* name, ae::int32 version) {
    return Host().ReleaseSuite(name, version);
}

} // namespace

// A view of the static array, valid for the rest of the program.
std::span<const testhost::SuiteEntry> ServedSuites() {
    return Registry();
}

// The same static BasicSuite on every call.
const ae::BasicSuite* HostBasicSuite() {
    static const ae::BasicSuite basic{BasicAcquire, BasicRelease};
    return &basic;
}

} // namespace tvx::aehost
