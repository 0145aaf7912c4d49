#pragma once

#include <string>

// One tab of the dialog shell: the settings dialog fills one per page before the shell builds
// its tab strip.
struct PopupTab {
    const char* name = "";
    bool enabled = false;
    std::string title; // UTF-8
};
