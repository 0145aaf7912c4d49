#pragma once

// A deliverable's settings dialog on a screen of the test's own, as a user of that screen meets
// it: the window, its window manager's frame included, lies wholly on the screen, OK shows
// whole, and a real click on it confirms the dialog.

#include "tests/shared/OwnDisplay.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tvxtest {

// The common small screen the review found the dialog unusable on: 1280x720 under openbox,
// GTK's font at 12 points.
inline ScreenSetup SmallScreenLargeFont() {
    return ScreenSetup{1280, 720, true, 12};
}

struct OwnScreenRun {
    std::unique_ptr<OwnDisplay> display;
    std::unique_ptr<ProgramRun> run;
};

// Starts `argv` on a display of its own with `setup` (its font written into `configHome`),
// finds the window titled `title`, checks it and OK as above (a failure is the test's), keeps a
// screenshot as <build>/artifacts/<suite>/<shotName>.png, and clicks OK. The process's DISPLAY
// names the own display while `variable` lives. Returns the display and the run, for the caller
// to wait for and read; the run is null when it could not start.
OwnScreenRun ConfirmOnOwnScreen(const ScreenSetup& setup, const std::vector<std::string>& argv,
                                const std::string& title, const std::filesystem::path& configHome,
                                const std::filesystem::path& runFolder, const std::string& suite,
                                const std::string& shotName,
                                std::unique_ptr<DisplayVariable>& variable);

// Opens the codec list of the dialog `window`, shown on its Encoding page, with a real click:
// the codec choice is the first wide patch of the lists' fill below the tabs. Every line of the
// open list must read on its background; a picture is kept as
// <build>/artifacts/<suite>/<shotName>.png; Esc closes the list again.
void ExpectCodecListReadable(unsigned long window, Rgb listFill, const std::string& suite,
                             const std::string& shotName);

} // namespace tvxtest
