#pragma once

#include "ui/shell/DialogEndCodes.h"
#include "ui/shell/ShellPages.h"

class tvxHost;
class wxCodecInfo;

// What a deliverable says on standard error when the dialog cannot open for want of a display.
inline constexpr const char* kCodecDialogNeedsDisplay =
    "Tessavox: the settings dialog needs a display and none is available; the settings stay as "
    "they were";

// The one way into the settings dialog, for every deliverable. Opens the dialog modally over
// `hostWindow` (the host application's top-level window as its X11 window id, or null for no
// parent) on a working copy of `settings`, showing `firstPage` first (kPageEncoding or
// kPageSettings; the exporter always opens on kPageEncoding). Returns kCodecDialogOk when the user
// confirmed with OK, which copies the edited settings into `settings` and saves the host's
// Config.ini, and kCodecDialogCancelled for every other way out. `settings` is also written when
// the opening dialog had to repair the stored values.
//
// Without a running toolkit (no display) it shows nothing, says so on standard error and returns
// kCodecDialogCancelled, touching neither `settings` nor Config.ini.
int ShowCodecDialog(tvxHost* host, void* hostWindow, wxCodecInfo* settings,
                    int firstPage = kPageEncoding);
