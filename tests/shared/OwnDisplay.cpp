#include "tests/shared/OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tvx::test {

namespace {

// A window manager that runs has put its check window on the root window.
bool WindowManagerRuns(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool runs = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree(data);
    XCloseDisplay(display);
    return runs;
}

// The program's path in PATH, as a shell would find it (the spawn takes paths only).
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return name;
}

// The server and the window manager end with the test process even when it dies without
// running a destructor (a failed check that aborts, a crash): the kernel sends them SIGTERM,
// on which they clean up their sockets and locks.
std::vector<std::string> EndingWithThisProcess(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {FindProgram("setpriv"), "--pdeathsig", "TERM", "--"});
    return argv;
}

} // namespace

std::string Describe(const ScreenSetup& setup) {
    return std::to_string(setup.width) + "x" + std::to_string(setup.height) +
           (setup.windowManager ? " openbox" : " no window manager") +
           (setup.fontPoints > 0 ? " " + std::to_string(setup.fontPoints) + "pt" : " default font");
}

void WriteGtkFont(const fs::path& configHome, int fontPoints) {
    const fs::path file = configHome / "gtk-3.0" / "settings.ini";
    std::error_code ignored;
    if (fontPoints <= 0) {
        fs::remove(file, ignored);
        return;
    }
    fs::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::trunc) << "[Settings]\ngtk-font-name=Sans " << fontPoints << "\n";
}

OwnDisplay::OwnDisplay(const ScreenSetup& setup) : scratch_("tvx-own-display") {
    const std::string screen =
        std::to_string(setup.width) + "x" + std::to_string(setup.height) + "x24";
    // The server picks a free display number itself and writes it to its standard output. It
    // must not reset when its last client leaves: the readiness checks below connect and leave
    // again, and a window manager or dialog that connects during a reset is refused.
    const fs::path serverOut = scratch_ / "server";
    fs::create_directories(serverOut);
    server_ = std::make_unique<ProgramRun>(
        EndingWithThisProcess({FindProgram("Xvfb"), "-displayfd", "1", "-screen", "0", screen,
                               "-nolisten", "tcp", "-noreset"}),
        std::map<std::string, std::string>{}, serverOut);
    if (!server_->Started() || !server_->WaitForOutput("\n", 20s)) {
        failure_ = "Xvfb did not start: " + server_->Errors();
        return;
    }
    std::string number = server_->Output();
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    name_ = ":" + number;
    if (!setup.windowManager)
        return;

    const fs::path managerOut = scratch_ / "manager";
    fs::create_directories(managerOut);
    // openbox reads its settings from the configuration folder: an empty one gives its defaults.
    manager_ = std::make_unique<ProgramRun>(
        EndingWithThisProcess({FindProgram("openbox")}),
        std::map<std::string, std::string>{{"DISPLAY", name_},
                                           {"XDG_CONFIG_HOME", (scratch_ / "wm").string()}},
        managerOut);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!WindowManagerRuns(name_)) {
        const std::optional<int> ended =
            manager_->Started() ? manager_->Wait(0ms) : std::optional<int>();
        if (!manager_->Started() || ended || std::chrono::steady_clock::now() > deadline) {
            // How it ended tells a crash or a signal from a refusal, which openbox may not print.
            failure_ =
                "openbox did not start" +
                (ended ? " (it ended with status " + std::to_string(*ended) + ")" : std::string()) +
                ": " + manager_->Errors();
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
}

OwnDisplay::~OwnDisplay() {
    if (manager_)
        manager_->Terminate(5s);
    if (server_)
        server_->Terminate(5s);
}

DisplayVariable::DisplayVariable(const std::string& name) {
    if (const char* now = std::getenv("DISPLAY")) {
        had_ = true;
        previous_ = now;
    }
    setenv("DISPLAY", name.c_str(), 1);
}

DisplayVariable::~DisplayVariable() {
    if (had_)
        setenv("DISPLAY", previous_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace tvx::test
