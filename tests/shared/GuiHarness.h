#pragma once

// Harness for the window tests: a real toolkit on the Xvfb display, every modal box other than
// the dialog under test answered unseen and recorded, toolkit asserts turned into test failures,
// watchdogs that fail a stuck modal loop, and a lock that keeps tests of parallel processes from
// moving the one X pointer under each other.

#include "tests/shared/OutsideDriver.h"
#include "tests/shared/XInputLock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/dialog.h>
#include <wx/event.h>

namespace tvx::test {

void PrepareTestEnvironment();
void CleanTestEnvironment();
bool StartToolkit(int argc, char** argv);
void StopToolkit();
bool ToolkitRunning();

// The folder that XDG_CONFIG_HOME points at for this test process. PrepareTestEnvironment
// plants a fresh update-check stamp in its maker's folder, so that no dialog of a test reaches
// the network; tests of the update check remove it.
std::string ConfigHome();
// That stamp's path.
std::string UpdateStampPath();

struct RecordedBox {
    std::string caption;
    std::string message;
    const wxWindow* parent = nullptr;
    long style = 0;
};

// Boxes that a modal hook answered instead of showing them.
std::vector<RecordedBox>& RecordedBoxes();
// The answer the hook gives those boxes (wxID_CANCEL unless a test changes it).
void SetBoxAnswer(int answer);

// Processes pending events for `ms` milliseconds.
void Pump(int ms);
// Processes events until `done` holds or `timeoutMs` passes; returns `done`'s last value.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// Shows `dialog` modally and runs `script` inside its modal loop. A toolkit timer fails the test
// and ends the loop after `timeoutSeconds`; a separate thread ends the process if even the event
// loop is stuck.
int RunModal(wxDialog& dialog, std::function<void()> script, int timeoutSeconds = 30);

// The same for a dialog that the code under test makes and shows itself (the settings dialog
// behind ShowCodecDialog): runs `open`, and `script` inside the modal loop of the first dialog
// that `claims` accepts (by default any but a message box, which stays answered unseen). Fails
// the test when no such dialog is shown. Returns what `open` returned, or -1 when a watchdog
// had to end the loop.
int RunNextModal(const std::function<int()>& open, std::function<void(wxDialog&)> script,
                 int timeoutSeconds = 30, std::function<bool(wxDialog&)> claims = nullptr);

// Moves the real pointer to `screenPoint` over `window` and waits until the window has seen it
// arrive (a motion or entry event), so a click that follows lands on a mapped window that knows
// the pointer is there. Returns false when the window never saw the pointer.
bool MovePointerOnto(wxWindow& window, wxPoint screenPoint);
// The same at the window's centre.
bool MovePointerOnto(wxWindow& window);

// Moves the real pointer onto `screenPoint` over `window` (as MovePointerOnto) and turns the real
// wheel there by `notches`, away from the user (down) or towards. Returns whether it was sent;
// the caller waits for what it changes.
bool TurnWheelOver(wxWindow& window, wxPoint screenPoint, int notches, bool away);

// Moves the real pointer to a screen point where no window of the test is, before one opens.
void ParkPointer(wxPoint screenPoint);

// What the window shows on the screen, once its last change has reached it; kept as
// <build>/artifacts/ui/<name>.png for a person to look at. Nothing when it is not on the screen.
std::optional<Screenshot> SaveScreenshot(wxWindow& window, const std::string& name);

} // namespace tvx::test

// Fails the current test unless the toolkit runs on a display.
#define TVX_REQUIRE_DISPLAY()                                                                      \
    do {                                                                                           \
        if (!tvx::test::ToolkitRunning())                                                          \
            GTEST_FAIL() << "this test needs a display (run it under xvfb-run)";                   \
    } while (0)
