#pragma once

// A deliverable's settings dialog on a screen of the test's own, as a user of that screen meets
// it: the window, its window manager's frame included, lies wholly on the screen, OK shows
// whole, and a real click on it confirms the dialog.

#include "tests/shared/OwnDisplay.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test {

// The common small screen the review found the dialog unusable on: 1280x720 under openbox,
// GTK's font at 12 points.
inline ScreenSetup SmallScreenLargeFont() {
    return ScreenSetup{1280, 720, true, 12};
}

struct OwnScreenRun {
    std::unique_ptr<OwnDisplay> display;
    std::unique_ptr<ProgramRun> run;
    // Where the window opened, its window manager's frame included.
    std::optional<WindowBox> framed;
};

// Starts `argv` on a display of its own with `setup` (its font written into `configHome`),
// finds the window titled `title`, checks that it opened centred and it and OK as above (a
// failure is the test's), keeps a screenshot as <build>/artifacts/<suite>/<shotName>.png, and
// clicks OK. The process's DISPLAY
// names the own display while `variable` lives. Returns the display and the run, for the caller
// to wait for and read; the run is null when it could not start.
OwnScreenRun ConfirmOnOwnScreen(const ScreenSetup& setup, const std::vector<std::string>& argv,
                                const std::string& title, const std::filesystem::path& configHome,
                                const std::filesystem::path& runFolder, const std::string& suite,
                                const std::string& shotName,
                                std::unique_ptr<DisplayVariable>& variable);

// A screen the dialog opens on, and the window size an earlier OK stored (0: none).
struct PlacementCase {
    ScreenSetup screen;
    int storedWidth = 0;
    int storedHeight = 0;
};

// Small and large screens, with and without a window manager; on the large one, a stored size
// that fits too.
std::vector<PlacementCase> PlacementCases();
// "1920x1080 openbox default font, stored 1200x800", for messages; ShortName for file names.
std::string Describe(const PlacementCase& placement);
std::string ShortName(const PlacementCase& placement);

// Opens the dialog of `argv` (titled `title`) once for each placement case, with Config.ini
// written for it, and confirms it with OK: it must open centred every time, at the stored size
// where there is one, and the program end with 0. The pictures are kept as
// <build>/artifacts/<suite>/<shotPrefix>-<case>.png.
void ConfirmCentredOnEveryScreen(const std::vector<std::string>& argv, const std::string& title,
                                 const std::filesystem::path& configHome,
                                 const std::function<std::filesystem::path()>& nextRunFolder,
                                 const std::string& suite, const std::string& shotPrefix);

// Opens the codec list of the dialog `window`, shown on its Encoding page, with a real click:
// the codec choice is the first wide patch of the lists' fill below the tabs. Every line of the
// open list must read on its background; a picture is kept as
// <build>/artifacts/<suite>/<shotName>.png; Esc closes the list again.
void ExpectCodecListReadable(unsigned long window, Rgb listFill, const std::string& suite,
                             const std::string& shotName);

} // namespace tvx::test
