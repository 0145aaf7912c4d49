#pragma once

// Drives a deliverable's window from outside, as a user or a render operator's script would: the
// program runs as a child of the test with its own configuration folder, its window is found by
// its title with xdotool, keys and clicks are real input (XTest), and what the window shows is
// read back from the screen. Every child is in a process group of its own, killed and reaped
// when its owner goes, so nothing outlives a failed test.

#include "tests/shared/FileContents.h"
#include "tests/shared/ScratchFolder.h"
#include "tests/shared/XInputLock.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx::test {

using namespace std::chrono_literals;

// A configuration folder (XDG_CONFIG_HOME) for one program run, with a fresh update-check
// stamp: the daily check finds it and reaches no network.
std::filesystem::path MakeConfigHome(const ScratchFolder& scratch);
// <home>/Orvalen/Tessavox/Config.ini
std::filesystem::path ConfigFileIn(const std::filesystem::path& configHome);
// A Config.ini as an OK of this build leaves it, holding that window size (0 for none).
std::string ConfigWithWindowSize(int width, int height);
// A Config.ini as an earlier run of a deliverable left it, every key written: a dialog that was
// cancelled, or whose save failed, leaves it byte for byte.
inline const std::string kEarlierConfig = ConfigWithWindowSize(0, 0);

// One run of a program: standard output and standard error go to files in `outputDir`.
// `environment` sets variables (an empty value removes one) on top of the test's own.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& environment,
               const std::filesystem::path& outputDir);
    // A child still running is killed with its group and reaped.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    std::string Output() const;
    std::string Errors() const;
    // Waits until standard output holds `text` `count` times, or the child has ended, or the
    // bound passes; returns whether it does.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds bound, int count = 1);
    // Waits for the child's end within the bound; its exit code, or nothing when it still runs
    // (or was ended by a signal: 128 + the signal then).
    std::optional<int> Wait(std::chrono::milliseconds bound);
    // Asks the child's group to end (SIGTERM), so that a server cleans up after itself, and
    // waits for it within the bound; the destructor kills what is left.
    void Terminate(std::chrono::milliseconds bound);

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
};

// Environment for a deliverable driven from outside: no accessibility bus, the given
// configuration folder.
std::map<std::string, std::string> GuiEnvironment(const std::filesystem::path& configHome);

// The top-level window of process `pid` whose title is exactly `title`, as
// `xdotool search --sync` finds it once it is mapped; 0 when none appears within the bound.
unsigned long FindWindow(const std::string& title, pid_t pid,
                         std::chrono::milliseconds bound = 60s);
// How many mapped top-level windows of process `pid` carry that title now.
int CountWindows(const std::string& title, pid_t pid);
// Gives the window the keyboard (`windowfocus --sync`).
bool FocusWindow(unsigned long window);
// A real key press and release, to the window that has the keyboard.
bool PressKey(const std::string& key);
// Moves the real pointer to a point of the screen, where no window under test lies.
bool ParkPointer(int x, int y);

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowBox&) const = default;
};
// Position on the screen and size, as xdotool reports them.
std::optional<WindowBox> WindowGeometry(unsigned long window);

// What the window shows, read from the screen: its part on the screen, width x height pixels,
// R G B each, whose top-left pixel is at (originX, originY) of the window.
struct Screenshot {
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
std::optional<Screenshot> TakeScreenshot(unsigned long window);

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
// The colour of the screenshot's pixel at (x, y), counted in its own pixels.
Rgb PixelOf(const Screenshot& shot, int x, int y);
struct Patch {
    WindowBox box; // bounding box, in the screenshot's pixels
    long pixels = 0;
};
// Every patch of connected pixels that `matches` takes, among the rows fromRow..toRow - 1, in
// the order of their first pixel (top to bottom, left to right).
std::vector<Patch> FindPatches(const Screenshot& shot, const std::function<bool(Rgb)>& matches,
                               int fromRow, int toRow);
// The bounding box of the largest patch of exactly `fill` at or below row `fromRow`; nothing
// when there is none.
std::optional<WindowBox> FindFilledPatch(const Screenshot& shot, Rgb fill, int fromRow);

// Looks at the window until a picture of it that holds still between two looks shows what
// `find` looks for, and answers that place in screen coordinates (`find` answers it in the
// picture's own pixels); nothing once `bound` passes. A picture caught while the window is being
// painted (a closed list's place, a page just switched) can show patches no control owns.
std::optional<WindowBox>
WaitForInStillPicture(unsigned long window,
                      const std::function<std::optional<WindowBox>(const Screenshot&)>& find,
                      std::chrono::milliseconds bound);

// What the screen shows in `area` (screen coordinates), as far as the area lies on the screen;
// its origin is the area's top-left corner.
std::optional<Screenshot> TakeScreenArea(const WindowBox& area);

// The windows that lie over all others outside the window manager's control (an open drop-down
// list, a menu): the override-redirect top-level windows mapped now, larger than a few pixels,
// in screen coordinates.
std::vector<WindowBox> PopupWindows();

// The part of the screen the window manager leaves to windows (its _NET_WORKAREA), else the
// whole screen.
std::optional<WindowBox> WorkArea();

// The window's rectangle on the screen with the frame its window manager put around it.
std::optional<WindowBox> FramedBox(unsigned long window);
// The same once the window manager has placed, framed and stopped moving the window.
std::optional<WindowBox> SettledFramedBox(unsigned long window);

// Saves a screenshot as <build>/artifacts/<suite>/<name>.png, for a person to look at (never a
// check); false when it could not be written.
bool SaveScreenshotArtefact(const Screenshot& shot, const std::string& suite,
                            const std::string& name);

// A real click with the left button at a point of the window.
bool ClickInWindow(unsigned long window, int x, int y);
// Real turns of the wheel (button 5 away from the user, 4 towards) at a point of the window.
bool ScrollInWindow(unsigned long window, int x, int y, int notches, bool down);

// The OK button of the settings dialog: the primary button's fill in the bottom bar.
inline constexpr Rgb kPrimaryButtonFill{24, 131, 215};
// Clicks the settings dialog's OK button, found in a screenshot; false when it is not there.
bool ClickOk(unsigned long window);

// A test that drives a deliverable's window from outside: the display's pointer and keyboard
// to itself (windows of parallel tests would overlap), a scratch folder with a configuration
// folder of its own, the pointer parked where no dialog opens.
class OutsideWindowTest : public testing::Test {
protected:
    explicit OutsideWindowTest(const std::string& scratchPrefix) : scratch(scratchPrefix) {}

    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_FAIL() << "this test needs a display (run it under xvfb-run)";
        configHome = MakeConfigHome(scratch);
        // Dialogs open at the centre of the screen; one mapped under the pointer would take
        // hover events at once.
        ASSERT_TRUE(ParkPointer(2, 2));
    }

    // A fresh folder for the output of one more program run.
    std::filesystem::path NextRunFolder() {
        const std::filesystem::path folder = scratch / ("run" + std::to_string(++runs_));
        std::filesystem::create_directories(folder);
        return folder;
    }

    XInputLock screen;
    ScratchFolder scratch;
    std::filesystem::path configHome;

private:
    int runs_ = 0;
};

} // namespace tvx::test
