/*
 * Turns what the plug-in's entry registered into text, one line per fact: the entry's result, each
 * registered name with its plug-in id, each output module's info and filled callback slots, then
 * menu items, command hooks, update-menu hooks and reports, always in that order. Callback slots
 * are found by copying a module's callback block into an array of slots and listing the non-null
 * ones by name. FourCCText and Hex format codes and flags for those lines.
 */
#include "testhosts/aftereffects/RegistrationDump.h"

#include <array>
#include <cstring>

namespace tvx::aehost {

namespace {

// The position of a name here is its slot index in the callback table, so the order must match the
// table's.
constexpr std::array<const char*, 20> kNamedSlots = {"InitOutputSpec",
                                                     "GetFlatOutputOptions",
                                                     "DisposeOutputOptions",
                                                     "UserOptionsDialog",
                                                     "GetOutputInfo",
                                                     "OutputInfoChanged",
                                                     "SetOutputFile",
                                                     "StartAdding",
                                                     "AddFrame",
                                                     "EndAdding",
                                                     "OutputFrame",
                                                     "WriteLabels",
                                                     "GetSizes",
                                                     "Flush",
                                                     "AddSoundChunk",
                                                     "Idle",
                                                     "GetDepths",
                                                     "GetOutputSuffix",
                                                     "SetUserData",
                                                     "AddMarker"};
// Named slots plus input slots cover the whole function block, so every index below
// kFunctionBlockSlots gets either a name or an input number.
static_assert(kNamedSlots.size() + ae::kInputSlots == ae::kFunctionBlockSlots);

std::string FourCCText(ae::uint32 code) {
    std::string text;
    // Most significant byte first, each byte appended as is: 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += char((code >> shift) & 0xFF);
    }
    return text;
}

std::string Hex(ae::uint32 v) {
    char text[16];
    // Upper-case digits with no padding: 31 gives "0x1F".
    std::snprintf(text, sizeof text, "0x%X", unsigned(v));
    return text;
}

} // namespace

std::string CallbackSlotName(int slot) {
    if (slot >= 0 && std::size_t(slot) < kNamedSlots.size()) {
        return kNamedSlots[std::size_t(slot)];
    }
    // Slots past the named ones are numbered from zero: slot 20 gives "input slot 0", and slot -1
    // gives "input slot -21".
    return "input slot " + std::to_string(slot - int(kNamedSlots.size()));
}

std::string DescribeRegistration(const RegistrationRecord& r) {
    // The entry's result comes first whatever its value; a failed entry still lists whatever it
    // registered.
    std::string out = "entry answered " + std::to_string(r.entryResult) + "\n";
    for (const auto& [name, id] : r.aegpNames) {
        out += "registered \"" + name + "\" as plug-in " + std::to_string(id) + "\n";
    }
    for (const ModuleRegistration& m : r.modules) {
        const ae::ModuleInfo& i = m.info;
        out += "output module of plug-in " + std::to_string(m.pluginId) + "\n";
        out += "  signature '" + FourCCText(i.signature) + "'\n";
        // strnlen stops at the buffer's end, so a name filling the whole buffer with no
        // terminating zero still gives a bounded string.
        out += "  name \"" + std::string(i.name, strnlen(i.name, sizeof i.name)) + "\"\n";
        out += "  flags " + Hex(i.flags) + ", second flags " + Hex(i.flags2) + "\n";
        out += "  largest frame " + std::to_string(i.maxWidth) + " x " +
               std::to_string(i.maxHeight) + "\n";
        out += "  file types " + std::to_string(i.fileTypeCount) + ", extensions " +
               std::to_string(i.extensionCount) + ", clips " + std::to_string(i.clipCount) + "\n";
        out += "  creates '" + FourCCText(i.createType) + "' by '" + FourCCText(i.createCreator) +
               "' with extension \"" + std::string(i.createExtension, sizeof i.createExtension) +
               "\"\n";
        out += "  auxiliary extensions " + std::to_string(i.auxExtensionCount) + "\n";
        ae::ReservedSlot slots[ae::kFunctionBlockSlots];
        // The callbacks are read as kFunctionBlockSlots slots of ReservedSlot size, so this relies
        // on m.callbacks being at least that many bytes.
        std::memcpy(slots, &m.callbacks, sizeof slots);
        int filled = 0;
        std::string names;
        // Non-null slots are counted and named in table order, each name after a space, e.g.
        // "callbacks (2 of N): InitOutputSpec GetOutputInfo".
        for (int s = 0; s < ae::kFunctionBlockSlots; ++s) {
            if (slots[s] != nullptr) {
                ++filled;
                names += " " + CallbackSlotName(s);
            }
        }
        out += "  callbacks (" + std::to_string(filled) + " of " +
               std::to_string(ae::kFunctionBlockSlots) + "):" + names + "\n";
    }
    for (const MenuItemRecord& item : r.menuItems) {
        out += "menu item " + std::to_string(item.command) + " \"" + item.text + "\" in menu " +
               std::to_string(item.menu) + " after item " + std::to_string(item.afterItem) + "\n";
    }
    for (const CommandHookRecord& hook : r.commandHooks) {
        out += "command hook of plug-in " + std::to_string(hook.pluginId) + ", priority " +
               std::to_string(hook.priority) + ", command " + std::to_string(hook.command) + "\n";
    }
    for (const UpdateMenuHookRecord& hook : r.updateMenuHooks) {
        out += "update-menu hook of plug-in " + std::to_string(hook.pluginId) + "\n";
    }
    for (const std::string& report : r.reports) {
        out += "report \"" + report + "\"\n";
    }
    return out;
}

} // namespace tvx::aehost
