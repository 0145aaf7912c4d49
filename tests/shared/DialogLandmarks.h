#pragma once

// The settings dialog's landmarks in what its window shows, found by how they are drawn rather
// than by coordinates, so that a test driving a deliverable from outside clicks what a user
// would, whatever the screen, the font and the host's colours: the four tabs, the pages' area
// between the accent lines, the help panel's separator and GTK's check boxes.

#include "tests/shared/OutsideDriver.h"

#include <optional>
#include <vector>

namespace tvx::test {

// Every box and point in window coordinates (what ClickInWindow takes).
struct DialogLandmarks {
    Rgb background{};
    // The four tabs, left to right.
    std::vector<WindowBox> tabs;
    // Which of them is selected (drawn in the background's colour): 0 to 3.
    int selectedTab = -1;
    // Rows of the accent lines under the tabs and above the bottom bar: the pages lie between.
    int tabBaseline = 0;
    int bottomSeparator = 0;
    // Where the page shown ends on the right: the help panel's separator, or the window's edge
    // on the pages without help.
    int pageRight = 0;
    int width = 0;
};

// The landmarks in a screenshot of the dialog; nothing until it shows four tabs.
std::optional<DialogLandmarks> FindDialogLandmarks(const Screenshot& shot);
// Looks until the dialog shows them, with tab `selected` chosen when it is not -1.
std::optional<DialogLandmarks> WaitForDialogLandmarks(unsigned long window, int selected = -1,
                                                      std::chrono::milliseconds bound = 30s);

// GTK's unchecked check boxes (a square ring with straight sides around the background) in the
// pages' area, left of `right`, top to bottom; boxes in window coordinates.
std::vector<WindowBox> FindUncheckedBoxes(const Screenshot& shot, const DialogLandmarks& marks);
// Whether the check box at `box` shows ticked (its centre no longer the background).
bool ShowsTicked(const Screenshot& shot, const DialogLandmarks& marks, const WindowBox& box);

// A point of the page shown where none of its controls lies: its bottom-left corner.
inline WindowBox PageBackgroundPoint(const DialogLandmarks& marks) {
    return WindowBox{24, marks.bottomSeparator - 10, 1, 1};
}
// The centre of the pages' area (on the User Guide page: inside the guide).
inline WindowBox PageCentre(const DialogLandmarks& marks) {
    return WindowBox{marks.pageRight / 2, (marks.tabBaseline + marks.bottomSeparator) / 2, 1, 1};
}

// The colour at a point of the window, when the screenshot holds it.
std::optional<Rgb> PixelAt(const Screenshot& shot, int windowX, int windowY);

// Clicks the first unchecked check box of the page shown and waits until it shows ticked, as a
// user switches something on; false when there is none or the click did not take.
bool TickFirstCheckBox(unsigned long window, const DialogLandmarks& marks);

// Clicks tab `page` and waits until the dialog shows it selected, as a user switches pages:
// the landmarks then, or nothing when the click did not take or the tab never showed selected.
std::optional<DialogLandmarks> ClickDialogTab(unsigned long window, const DialogLandmarks& marks,
                                              int page);

// Answers the message box titled `title` of process `pid` with Return (its OK) once it shows;
// false when none shows within the bound.
bool AnswerMessageBox(const std::string& title, pid_t pid, std::chrono::milliseconds bound = 30s);

} // namespace tvx::test
