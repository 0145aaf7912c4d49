#pragma once
// One dialog of the output module: the flag that refuses a second one is set for as long as the
// scope lives, and the toolkit started for the dialog is shut down on every way out, before the
// flag is cleared.

#include "aftereffects/AeAdapterGlobals.h"
#include "aftereffects/AeHostSuites.h"
#include "core/util/Toolkit.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdio>

// What holds the toolkit at this moment. Our dialogs run modal loops in which After Effects' own
// events call back in, and starting the toolkit again under one of them would clean up the
// application it runs in and destroy it inside its own loop.
enum class ToolkitHolder {
    kNobody,
    kSettingsDialog, // the Settings command's dialog
    kFormatOptions,  // an output module's format options
    kOtherCode,      // an application object of the toolkit that no dialog of ours made
};
ToolkitHolder CurrentToolkitHolder();

class DialogScope {
public:
    explicit DialogScope(bool& openFlag) : openFlag_(openFlag) {
        openFlag_ = true;
        ++Globals().dialogsOpen;
    }
    ~DialogScope() {
        // A start that failed half way may have left an application object behind.
        if (attempted_) {
            ShutdownToolkit();
        }
        openFlag_ = false;
        --Globals().dialogsOpen;
    }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

    // Gets After Effects' main window, over which the dialog is modal, and starts the toolkit:
    // 0, or the failing host call's error. On a render node or in a session without a display
    // the toolkit does not start (Started() is false): nothing is shown and standard error says
    // why.
    ae::Err Start(AeHostSuites& suites, void*& mainWindow) {
        const ae::UtilitySuite13* utility = suites.Get<ae::UtilitySuite13>();
        if (utility == nullptr) {
            return ae::kErrMissingSuite;
        }
        if (const ae::Err err = utility->GetMainHWND(&mainWindow)) {
            return err;
        }
        attempted_ = true;
        started_ = InitToolkit(true, true, true);
        if (!started_) {
            std::fprintf(stderr, "%s\n", kCodecDialogNeedsDisplay);
        }
        return ae::kErrNone;
    }
    bool Started() const { return started_; }

private:
    bool& openFlag_;
    bool attempted_ = false;
    bool started_ = false;
};
