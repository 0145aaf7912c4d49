// The Composition-menu commands: "Tessavox Settings" opens the settings dialog on its Settings
// page outside any output module; "Describe Codecs in RQ Comments" writes a short codec summary
// of every Tessavox output module into its render-queue item's comment. Every other command
// belongs to After Effects and is passed on.

#include "aftereffects/AeAdapterGlobals.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/DialogScope.h"
#include "aftereffects/HostHandles.h"
#include "aftereffects/LoadHostInfo.h"
#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"

#include <string>

namespace {

// A queue this long is not one the command walks.
constexpr ae::int32 kMaxQueueItems = 4096;
constexpr std::size_t kMaxDescriptionChars = 127;
const wxString kOurFormatPrefix = "Tessavox";
constexpr const char* kDescriptionSeparator = " && ";

ae::Err RunSettingsCommand(AeHostSuites& suites) {
    DialogScope scope(Globals().settingsDialogOpen);
    void* mainWindow = nullptr;
    if (const ae::Err err = scope.Start(suites, mainWindow)) {
        return err;
    }
    if (!scope.Started()) {
        return ae::kErrNone;
    }
    // Only what the dialog saves itself (Config.ini) outlives the command: the codec settings
    // shown are the defaults and are dropped whatever the user chose.
    auto host = std::make_unique<tvxHost>(kHostAfterEffects, true, true);
    wxCodecInfo settings;
    settings.ValidateSettings(true);
    ae::Err result = TVXAE_LoadHostInfo(*host, suites, true);
    if (result == ae::kErrNone) {
        ShowCodecDialog(host.get(), mainWindow, &settings, kPageSettings);
    }
    DeleteHost(host);
    return result;
}

// The first line of a module's info text, at most 127 characters, none of them split.
std::string DescriptionOf(const wxString& info) {
    const size_t lineEnd = info.find('\n');
    const wxString line = lineEnd == wxString::npos ? info : info.substr(0, lineEnd);
    return line.substr(0, kMaxDescriptionChars).utf8_string();
}

// What one output module adds to its item's comment: whether it is one of ours, and its
// description. 0, or the failing host call's error.
ae::Err DescribeModule(const ae::OutputModuleSuite& modules, const ae::MemorySuite& memory,
                       ae::RQItem item, ae::int32 index, bool& ours, std::string& description) {
    ours = false;
    ae::OutputModule module = nullptr;
    if (const ae::Err err = modules.GetOutputModuleByIndex(item, index, &module)) {
        return err;
    }
    OwnedHandle format(&memory);
    OwnedHandle info(&memory);
    ae::uint8 isSequence = 0;
    ae::uint8 multiFrame = 0;
    if (const ae::Err err = modules.GetExtraOutputModuleInfo(item, module, format.Out(), info.Out(),
                                                             &isSequence, &multiFrame)) {
        return err;
    }
    wxString formatText;
    wxString infoText;
    if (const ae::Err err = format.ReadText(formatText)) {
        return err;
    }
    if (const ae::Err err = info.ReadText(infoText)) {
        return err;
    }
    ours = formatText.StartsWith(kOurFormatPrefix);
    if (ours) {
        description = DescriptionOf(infoText);
    }
    // Both go whatever the answer: the first failure is the one reported.
    const ae::Err formatFreed = format.Free();
    const ae::Err infoFreed = info.Free();
    return formatFreed != ae::kErrNone ? formatFreed : infoFreed;
}

// Every item's comment from its Tessavox output modules. The first failing host call ends the
// command with its error: later modules and items are skipped, comments already set stay.
ae::Err RunDescribeCommand(AeHostSuites& suites) {
    const ae::RenderQueueItemSuite* items = suites.Get<ae::RenderQueueItemSuite>();
    const ae::OutputModuleSuite* modules = suites.Get<ae::OutputModuleSuite>();
    const ae::MemorySuite* memory = suites.Get<ae::MemorySuite>();
    if (items == nullptr || modules == nullptr || memory == nullptr) {
        return ae::kErrMissingSuite;
    }
    ae::int32 itemCount = 0;
    if (const ae::Err err = items->GetNumRQItems(&itemCount)) {
        return err;
    }
    if (itemCount <= 0 || itemCount >= kMaxQueueItems) {
        return ae::kErrNone;
    }
    for (ae::int32 i = 0; i < itemCount; ++i) {
        ae::RQItem item = nullptr;
        if (const ae::Err err = items->GetRQItemByIndex(i, &item)) {
            return err;
        }
        ae::int32 moduleCount = 0;
        if (const ae::Err err = modules->GetNumOutputModulesForRQItem(item, &moduleCount)) {
            return err;
        }
        std::string comment;
        int descriptions = 0;
        for (ae::int32 m = 0; m < moduleCount; ++m) {
            bool ours = false;
            std::string description;
            if (const ae::Err err = DescribeModule(*modules, *memory, item, m, ours, description)) {
                return err;
            }
            if (!ours) {
                continue;
            }
            // Only between descriptions: an item whose first module is another plug-in's does
            // not begin with the separator.
            if (descriptions++ > 0) {
                comment += kDescriptionSeparator;
            }
            comment += description;
        }
        // Items without a Tessavox module keep the comment their user wrote.
        if (descriptions > 0) {
            if (const ae::Err err = items->SetComment(item, comment.c_str())) {
                return err;
            }
        }
    }
    return ae::kErrNone;
}

} // namespace

ae::Err TVXAE_CommandHook(void*, void*, ae::int32 command, ae::int32, ae::uint8,
                          ae::uint8* handled) {
    const AeAdapterGlobals& g = Globals();
    AeHostSuites suites(g.basicSuite);
    const ToolkitHolder holder = CurrentToolkitHolder();
    if (command != 0 && command == g.settingsCommand && holder != ToolkitHolder::kSettingsDialog) {
        // While format options (or any other code of this process) hold the toolkit, the command
        // is ours and does nothing.
        const ae::Err result =
            holder == ToolkitHolder::kNobody ? RunSettingsCommand(suites) : ae::kErrNone;
        if (handled != nullptr) {
            *handled = 1;
        }
        return result;
    }
    if (command != 0 && command == g.describeCommand) {
        // Handled stays as the host passed it.
        return RunDescribeCommand(suites);
    }
    // After Effects' own commands, and the settings command while its dialog is open.
    if (handled != nullptr) {
        *handled = 0;
    }
    return ae::kErrNone;
}

ae::Err TVXAE_UpdateMenuHook(void*, void*, ae::int32) {
    const AeAdapterGlobals& g = Globals();
    AeHostSuites suites(g.basicSuite);
    const ae::CommandSuite* commands = suites.Get<ae::CommandSuite>();
    if (commands == nullptr) {
        return ae::kErrMissingSuite;
    }
    ae::Err result = commands->EnableCommand(g.describeCommand);
    if (result == ae::kErrNone) {
        // Greyed out while a dialog of ours is open; the separator is never touched.
        const ToolkitHolder holder = CurrentToolkitHolder();
        const bool ourDialogOpen =
            holder == ToolkitHolder::kSettingsDialog || holder == ToolkitHolder::kFormatOptions;
        result = ourDialogOpen ? commands->DisableCommand(g.settingsCommand)
                               : commands->EnableCommand(g.settingsCommand);
    }
    return result;
}
