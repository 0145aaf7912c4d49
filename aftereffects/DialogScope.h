#pragma once
// One dialog of the output module: the flag that refuses a second one is set for as long as the
// scope lives, and the toolkit started for the dialog is shut down on every way out, before the
// flag is cleared.

#include "core/util/Toolkit.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdio>

class DialogScope {
public:
    explicit DialogScope(bool& openFlag) : openFlag_(openFlag) { openFlag_ = true; }
    ~DialogScope() {
        // A start that failed half way may have left an application object behind.
        if (attempted_) {
            ShutdownToolkit();
        }
        openFlag_ = false;
    }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

    // Starts the toolkit for the dialog. False on a render node or a session without a display:
    // then nothing is shown and standard error says why.
    bool StartToolkit() {
        attempted_ = true;
        if (!InitToolkit(true, true, true)) {
            std::fprintf(stderr, "%s\n", kCodecDialogNeedsDisplay);
            return false;
        }
        return true;
    }

private:
    bool& openFlag_;
    bool attempted_ = false;
};
