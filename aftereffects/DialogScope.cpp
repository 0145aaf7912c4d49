#include "aftereffects/DialogScope.h"

#include <wx/app.h>

ToolkitHolder CurrentToolkitHolder() {
    const AeAdapterGlobals& g = Globals();
    if (g.settingsDialogOpen) {
        return ToolkitHolder::kSettingsDialog;
    }
    // The settings dialog aside, only format options open a DialogScope.
    if (g.dialogsOpen > 0) {
        return ToolkitHolder::kFormatOptions;
    }
    return wxTheApp != nullptr ? ToolkitHolder::kOtherCode : ToolkitHolder::kNobody;
}
