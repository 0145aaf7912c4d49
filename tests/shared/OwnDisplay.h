#pragma once

// A screen of the test's own: an Xvfb of the size the test needs, with or without a window
// manager (openbox), and the GTK font its programs use. The shared display of a test run
// decides nothing: a dialog is checked on the screens and fonts users have.

#include "tests/shared/OutsideDriver.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tvx::test {

struct ScreenSetup {
    int width = 1600;
    int height = 1200;
    bool windowManager = false;
    // GTK's font size in points; 0 keeps GTK's default font.
    int fontPoints = 0;
};

// "1280x720 openbox 12pt", for names and messages.
std::string Describe(const ScreenSetup& setup);

// Writes <configHome>/gtk-3.0/settings.ini with the setup's font (removes it for the default),
// as a user's desktop settings would set it.
void WriteGtkFont(const std::filesystem::path& configHome, int fontPoints);

class OwnDisplay {
public:
    explicit OwnDisplay(const ScreenSetup& setup);
    // Ends the window manager, then the server, each with SIGTERM so that they clean up.
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // True when the server runs (and the window manager manages it, when one was asked for).
    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    // ":N"
    const std::string& Name() const { return name_; }

private:
    ScratchFolder scratch_;
    std::unique_ptr<ProgramRun> server_;
    std::unique_ptr<ProgramRun> manager_;
    std::string name_;
    std::string failure_;
};

// Makes the process's DISPLAY the given one (what xdotool and the programs it starts use), and
// gives the previous one back at the end.
class DisplayVariable {
public:
    explicit DisplayVariable(const std::string& name);
    ~DisplayVariable();
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
    bool had_ = false;
    std::string previous_;
};

} // namespace tvx::test
