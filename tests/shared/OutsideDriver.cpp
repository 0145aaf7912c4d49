/*
 * Drives and watches GUI programs from outside under X11: ProgramRun starts them with posix_spawn
 * in a process group of their own, with output into files, while xdotool, run as a child tool,
 * finds, focuses and clicks their windows. Pixels and window properties are read straight from the
 * X server through Xlib, each look on a fresh display connection held by XLook, which counts X
 * errors instead of letting them end the process, since windows may vanish mid-look. Screenshots
 * come from the root window clipped to the screen, with origin offsets that map boxes found in
 * them back to window coordinates. Waits poll with short sleeps up to a bound.
 */
#include "tests/shared/OutsideDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <png.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's own environment, which MergedEnvironment copies into every child.
extern char** environ;

namespace fs = std::filesystem;

namespace tvx::test {

namespace {

constexpr auto kPoll = 50ms;

// Windows come and go while they are looked at (a list closing, a tooltip): an X error on one is
// not the test's end. While a look lasts, errors are counted instead of ending the process, and
// the previous handler is put back after.
int g_xErrors = 0;

// Xlib ignores the handler's return value; counting is the only effect.
int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

// The error handler is global to the process: it is installed when the display opens and the
// previous one restored when the look ends.
class XLook {
public:
    // A null display (no X server reachable) installs nothing; every caller checks Get before use.
    XLook() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr)
            previous_ = XSetErrorHandler(CountXError);
    }
    ~XLook() {
        if (display_ == nullptr)
            return;
        // XSync first, so errors caused by this look's requests reach the counting handler before
        // it is replaced.
        XSync(display_, False);
        XSetErrorHandler(previous_);
        XCloseDisplay(display_);
    }
    XLook(const XLook&) = delete;
    XLook& operator=(const XLook&) = delete;

    Display* Get() const { return display_; }
    // Whether X reported no error since `errorsBefore` was read.
    bool Clean(int errorsBefore) const {
        // XSync makes the server answer every request sent so far, so their errors are counted by
        // the time g_xErrors is compared.
        XSync(display_, False);
        return g_xErrors == errorsBefore;
    }

private:
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

// Scales a masked field to 0–255: for a 5-bit mask 0xF800 the shift is 11 and max 31, so a field
// of 31 gives 255 and 16 gives 131; an empty mask gives 0.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// The screen's pixels in a rectangle that lies on it, R G B each.
std::vector<std::uint8_t> ReadScreen(Display* display, int x, int y, int width, int height) {
    // Empty when XGetImage fails; otherwise row-major, three bytes per pixel.
    std::vector<std::uint8_t> rgb;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return rgb;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // XGetPixel with the image's masks works whatever the visual's depth or layout.
            const unsigned long p = XGetPixel(image, column, row);
            std::uint8_t* out = &rgb[(static_cast<size_t>(row) * width + column) * 3];
            out[0] = Channel(p, image->red_mask);
            out[1] = Channel(p, image->green_mask);
            out[2] = Channel(p, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return rgb;
}

// What shows of `area` (on the screen's coordinates, perhaps reaching past its edges): the part
// that lies on the screen, whose top-left pixel is at (originX, originY) of the area. Nothing when
// none of it does, or when X reported an error since `errorsBefore`.
std::optional<Screenshot> ShootScreenPart(const XLook& look, int errorsBefore,
                                          const XWindowAttributes& screen, const WindowBox& area) {
    // Clipping: an area at x = -30, 100 wide, on a 1920-wide screen gives left 0, originX 30 and
    // width 70.
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    Screenshot s;
    s.originX = left - area.x;
    s.originY = top - area.y;
    s.width = std::min(area.x + area.width, screen.width) - left;
    s.height = std::min(area.y + area.height, screen.height) - top;
    if (s.width <= 0 || s.height <= 0)
        return std::nullopt;
    s.rgb = ReadScreen(look.Get(), left, top, s.width, s.height);
    // An image read while X reported an error is discarded rather than trusted.
    if (s.rgb.empty() || !look.Clean(errorsBefore))
        return std::nullopt;
    return s;
}

// The four 32-bit numbers a window property of CARDINALs holds (_NET_WORKAREA,
// _NET_FRAME_EXTENTS); nothing when it is not set or holds something else.
std::optional<std::array<long, 4>> FourCardinals(Display* display, Window window,
                                                 const char* property) {
    // Xlib returns format-32 data as an array of C long, whatever long's width, which is why
    // values is read as long.
    const Atom atom = XInternAtom(display, property, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<std::array<long, 4>> numbers;
    // Only exactly four CARDINALs of format 32 are accepted; any other type, format or count
    // yields nothing.
    if (XGetWindowProperty(display, window, atom, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        numbers = std::array<long, 4>{values[0], values[1], values[2], values[3]};
    }
    // Freed whenever Xlib handed back data, including when the type or count did not match.
    if (data != nullptr)
        XFree(data);
    return numbers;
}

// Copies the environment minus every name in changes, then appends each change with a non-empty
// value, so an empty value removes a variable: {"NO_AT_BRIDGE","1"} replaces any inherited
// NO_AT_BRIDGE.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (changes.count(name) == 0)
            out.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            out.push_back(name + "=" + value);
    }
    return out;
}

// Starts argv in a process group of its own, standard input from /dev/null and the two
// output streams into the given descriptors. -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int outFd, int errFd) {
    // The file actions run in the child in order: standard input from /dev/null, then the two
    // output descriptors duplicated onto 1 and 2.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 makes the child lead a new group whose id is its pid, so kill(-pid, …) later
    // reaches it and everything it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const auto& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn, not posix_spawnp: args[0] is used as a path and is not looked up in PATH.
    if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Runs a tool to its end within the bound; its standard output when it exits 0.
std::optional<std::string> RunTool(const std::vector<std::string>& argv,
                                   std::chrono::milliseconds bound = 30s) {
    // Standard output goes through a pipe, standard error to /dev/null.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = Spawn(argv, MergedEnvironment({}), pipeFds[1], devNull);
    // The parent's write end is closed so the child holds the only writer.
    close(pipeFds[1]);
    close(devNull);
    if (pid <= 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    // Non-blocking, so draining stops when the pipe is empty and the loop can go on to poll
    // waitpid.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    bool ended = false;
    while (!ended) {
        char buffer[4096];
        ssize_t n;
        // Drained every round so a talkative child cannot fill the pipe and block before it exits.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            // The whole group is killed and reaped, so nothing the tool started outlives the
            // bound.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(pipeFds[0]);
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    char buffer[4096];
    ssize_t n;
    // A last drain picks up whatever the child wrote just before exiting.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    // A non-zero exit or a death by signal discards the output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

std::optional<std::string> Xdotool(std::vector<std::string> args,
                                   std::chrono::milliseconds bound = 30s) {
    // Absolute path, since Spawn does not search PATH.
    args.insert(args.begin(), "/usr/bin/xdotool");
    return RunTool(args, bound);
}

// One decimal window id per non-empty line.
std::vector<unsigned long> WindowIds(const std::string& listing) {
    std::vector<unsigned long> ids;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty())
            ids.push_back(std::stoul(line));
    }
    return ids;
}

// Example: "Save (1)" becomes "^Save \(1\)$".
std::string ExactTitle(const std::string& title) {
    // xdotool matches a regular expression: anchor it and escape what the title could hold.
    std::string pattern = "^";
    for (char c : title) {
        if (std::strchr(".[]()*+?^$|\\{}", c) != nullptr)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Visible windows of that process whose name is exactly the title.
std::vector<std::string> SearchArgs(const std::string& title, pid_t pid) {
    return {"search", "--all",          "--onlyvisible", "--pid", std::to_string(pid),
            "--name", ExactTitle(title)};
}

} // namespace

// Creates the configuration folder and its program subfolder, with an empty stamp file written at
// this moment.
fs::path MakeConfigHome(const ScratchFolder& scratch) {
    const fs::path home = scratch / "config";
    fs::create_directories(home / "Orvalen");
    // Written now, so its time is now: the check is not due for a day.
    std::ofstream(home / "Orvalen" / "ovUpdateCheck_Tessavox.stamp");
    return home;
}

fs::path ConfigFileIn(const fs::path& configHome) {
    return configHome / "Orvalen" / "Tessavox" / "Config.ini";
}

// A non-positive size is written as -1: width 0 gives "windowWidth=-1".
std::string ConfigWithWindowSize(int width, int height) {
    const auto size = [](int value) { return std::to_string(value > 0 ? value : -1); };
    return "ffmpegCustomDir=0\n"
           "ffmpegDir=ffvantor should be local to the plugin\n"
           "writeLog=0\n"
           "openDirEnd=0\n"
           "windowWidth=" +
           size(width) + "\nwindowHeight=" + size(height) +
           "\n"
           "version=11202\n"
           "enableXmp=0\n"
           "metadataTimecode=1\n"
           "disableAVX512=0\n"
           "appendEncodingOptions=0\n"
           "onlineUpdateCheckLastTime=1700000000\n";
}

// Both files are truncated; when either cannot be opened nothing is spawned and pid_ keeps its
// default, which every later call checks.
ProgramRun::ProgramRun(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment,
                       const fs::path& outputDir)
    : outPath_(outputDir / "stdout.txt"), errPath_(outputDir / "stderr.txt") {
    const int outFd = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The parent's descriptors are closed after spawning; the child works on its own copies made
    // by dup2.
    if (outFd >= 0 && errFd >= 0)
        pid_ = Spawn(argv, MergedEnvironment(environment), outFd, errFd);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
}

ProgramRun::~ProgramRun() {
    // A run never reaped is killed as a group and waited for, so no zombie stays behind.
    if (pid_ > 0 && !reaped_) {
        kill(-pid_, SIGKILL);
        Reap(true);
    }
    if (pid_ > 0)
        kill(-pid_, SIGKILL); // whatever the child started and left behind
}

std::string ProgramRun::Output() const {
    return ReadFile(outPath_);
}

std::string ProgramRun::Errors() const {
    return ReadFile(errPath_);
}

// Retries waitpid when a signal interrupts it; once reaped, the status is kept and later calls
// return true without waiting again.
bool ProgramRun::Reap(bool block) {
    if (reaped_)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        reaped_ = true;
        status_ = status;
    }
    return reaped_;
}

bool ProgramRun::WaitForOutput(const std::string& text, std::chrono::milliseconds bound,
                               int count) {
    // The whole output file is read again each round, so text written in several pieces is still
    // found.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const std::string out = Output();
        int found = 0;
        // Searches restart one character after each hit, so overlaps count: "aa" is found twice in
        // "aaa".
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++found;
        if (found >= count)
            return true;
        // A program that has exited ends the wait with failure, as does a missing process or the
        // deadline.
        if (pid_ <= 0 || Reap(false) || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// Returns the exit code, or 128 plus the signal number for a killed process, so SIGKILL gives 137;
// nothing when the bound passes first.
std::optional<int> ProgramRun::Wait(std::chrono::milliseconds bound) {
    if (pid_ <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!Reap(false)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kPoll);
    }
    if (WIFEXITED(status_))
        return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_))
        return 128 + WTERMSIG(status_);
    return std::nullopt;
}

void ProgramRun::Terminate(std::chrono::milliseconds bound) {
    if (pid_ <= 0 || reaped_)
        return;
    // SIGTERM goes to the whole group; if it is still running when the bound passes, the
    // destructor's SIGKILL ends it later.
    kill(-pid_, SIGTERM);
    Wait(bound);
}

// XDG_CONFIG_HOME points the program at the scratch configuration; NO_AT_BRIDGE=1 keeps GTK from
// connecting to the accessibility bus.
std::map<std::string, std::string> GuiEnvironment(const fs::path& configHome) {
    return {{"XDG_CONFIG_HOME", configHome.string()}, {"NO_AT_BRIDGE", "1"}};
}

// xdotool walks the window tree with plain Xlib calls, and a window that goes away during the
// walk (a tooltip, a closing dialog, another program's window) kills it with a BadWindow error:
// such a failed look is looked again, until the bound.
unsigned long FindWindow(const std::string& title, pid_t pid, std::chrono::milliseconds bound) {
    std::vector<std::string> args = SearchArgs(title, pid);
    // Inserted right after "search", since --sync is an option of that command.
    args.insert(args.begin() + 1, "--sync");
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // The time left becomes xdotool's own bound, so the whole search stays within bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return 0;
        // --sync waits for a match: an answer without one is a failed look.
        if (const auto listing = Xdotool(args, left)) {
            // When several windows match, the first one listed is returned.
            const std::vector<unsigned long> ids = WindowIds(*listing);
            if (!ids.empty())
                return ids.front();
        }
        std::this_thread::sleep_for(100ms);
    }
}

int CountWindows(const std::string& title, pid_t pid) {
    // xdotool answers 1 when nothing matches, and also when a window vanished during its walk:
    // a few looks tell the two apart.
    for (int look = 0; look < 5; ++look) {
        // A successful answer is trusted at once; after five failed looks the count is 0.
        if (const auto listing = Xdotool(SearchArgs(title, pid)))
            return static_cast<int>(WindowIds(*listing).size());
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

bool FocusWindow(unsigned long window) {
    // --sync waits until the window has focus before xdotool returns.
    return Xdotool({"windowfocus", "--sync", std::to_string(window)}).has_value();
}

bool PressKey(const std::string& key) {
    return Xdotool({"key", key}).has_value();
}

bool ParkPointer(int x, int y) {
    // A synchronous move waits until the pointer has moved, which it never does when it is
    // already there (the previous test parked it): xdotool gives up only after seconds.
    if (const auto where = Xdotool({"getmouselocation", "--shell"})) {
        if (where->find("X=" + std::to_string(x) + "\n") != std::string::npos &&
            where->find("Y=" + std::to_string(y) + "\n") != std::string::npos)
            return true;
    }
    // Looked up through the window tree too (see FindWindow): a failed move is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}))
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Parses the KEY=value lines; X and Y read as 0 when absent, through the map's default value.
std::optional<WindowBox> WindowGeometry(unsigned long window) {
    const auto shell = Xdotool({"getwindowgeometry", "--shell", std::to_string(window)});
    if (!shell)
        return std::nullopt;
    std::map<std::string, int> values;
    std::istringstream in(*shell);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    if (!values.count("WIDTH") || !values.count("HEIGHT"))
        return std::nullopt;
    return WindowBox{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

std::optional<Screenshot> TakeScreenshot(unsigned long window) {
    // Windows that are not viewable, or any X error during the look, give nothing.
    const XLook look;
    Display* display = look.Get();
    if (display == nullptr)
        return std::nullopt;
    const int errors = g_xErrors;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XWindowAttributes screen;
    int left = 0;
    int top = 0;
    Window child = 0;
    // XTranslateCoordinates yields the window's top-left corner in root, that is screen,
    // coordinates.
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable || XGetWindowAttributes(display, root, &screen) == 0 ||
        XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child) == 0 ||
        !look.Clean(errors))
        return std::nullopt;
    // Read from the screen, not the window: a window that reaches past the screen's edge
    // cannot be read whole, and its part on the screen is what a user sees.
    return ShootScreenPart(look, errors, screen,
                           WindowBox{left, top, attributes.width, attributes.height});
}

std::optional<Screenshot> TakeScreenArea(const WindowBox& area) {
    const XLook look;
    Display* display = look.Get();
    if (display == nullptr)
        return std::nullopt;
    const int errors = g_xErrors;
    XWindowAttributes screen;
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &screen) == 0)
        return std::nullopt;
    return ShootScreenPart(look, errors, screen, area);
}

std::optional<WindowBox>
WaitForInStillPicture(unsigned long window,
                      const std::function<std::optional<WindowBox>(const Screenshot&)>& find,
                      std::chrono::milliseconds bound) {
    // Needs two successive shots, taken 100 ms apart, with equal pixels and origin before find is
    // asked, so a picture still being painted is never searched.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::optional<Screenshot> previous;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<Screenshot> shot = TakeScreenshot(window);
        if (shot && previous && shot->rgb == previous->rgb && shot->originX == previous->originX &&
            shot->originY == previous->originY) {
            if (std::optional<WindowBox> found = find(*shot)) {
                // find answers in the shot's pixels; adding the origin moves the box into the
                // window's coordinates.
                found->x += shot->originX;
                found->y += shot->originY;
                return found;
            }
        }
        // The newest shot always becomes the one to compare with, whether or not find matched.
        previous = std::move(shot);
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// Lists the root's mapped override-redirect children larger than 16 pixels each way, which is what
// menus, drop-down lists and tooltips are, since they bypass the window manager.
std::vector<WindowBox> PopupWindows() {
    std::vector<WindowBox> popups;
    const XLook look;
    Display* display = look.Get();
    if (display == nullptr)
        return popups;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return popups;
    for (unsigned i = 0; i < count; ++i) {
        const int errors = g_xErrors;
        XWindowAttributes a;
        // A window that went away between the listing and this look reads as not there.
        if (XGetWindowAttributes(display, children[i], &a) == 0 || !look.Clean(errors))
            continue;
        constexpr int kSmallest = 16;
        if (a.override_redirect && a.map_state == IsViewable && a.width > kSmallest &&
            a.height > kSmallest)
            popups.push_back(WindowBox{a.x, a.y, a.width, a.height});
    }
    if (children != nullptr)
        XFree(children);
    return popups;
}

std::optional<WindowBox> WorkArea() {
    const XLook look;
    Display* display = look.Get();
    if (display == nullptr)
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    if (XGetWindowAttributes(display, root, &screen) == 0)
        return std::nullopt;
    // Only the first four numbers of _NET_WORKAREA, the first desktop's area, are read; without
    // the property the whole screen is the work area.
    const auto area = FourCardinals(display, root, "_NET_WORKAREA");
    if (!area)
        return WindowBox{0, 0, screen.width, screen.height};
    return WindowBox{static_cast<int>((*area)[0]), static_cast<int>((*area)[1]),
                     static_cast<int>((*area)[2]), static_cast<int>((*area)[3])};
}

// Adds the window manager's frame around the client: a window at (100, 80), 400×300, with extents
// left 2, right 2, top 30, bottom 2, gives (98, 50), 404×332.
std::optional<WindowBox> FramedBox(unsigned long window) {
    const XLook look;
    Display* display = look.Get();
    if (display == nullptr)
        return std::nullopt;
    const int errors = g_xErrors;
    XWindowAttributes attributes;
    int left = 0;
    int top = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top,
                              &child) == 0 ||
        !look.Clean(errors))
        return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom; none without a window manager.
    const std::array<long, 4> extents =
        FourCardinals(display, window, "_NET_FRAME_EXTENTS").value_or(std::array<long, 4>{});
    return WindowBox{left - static_cast<int>(extents[0]), top - static_cast<int>(extents[2]),
                     attributes.width + static_cast<int>(extents[0] + extents[1]),
                     attributes.height + static_cast<int>(extents[2] + extents[3])};
}

std::optional<WindowBox> SettledFramedBox(unsigned long window) {
    // The window manager maps, places and frames the window in steps: wait until it holds still.
    std::optional<WindowBox> last;
    int still = 0;
    // Settled means five reads in a row equal to the one before; at most 60 rounds of 50 ms, after
    // which the last read, settled or not, is returned.
    for (int round = 0; round < 60 && still < 5; ++round) {
        std::this_thread::sleep_for(kPoll);
        const auto now = FramedBox(window);
        still = now && last && *now == *last ? still + 1 : 0;
        last = now;
    }
    return last;
}

Rgb PixelOf(const Screenshot& shot, int x, int y) {
    // No bounds check: callers keep x and y inside the shot.
    const std::uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Four-connected flood fill with an explicit stack over rows [fromRow, toRow) clamped to the shot;
// each patch records its pixel count and bounding box.
std::vector<Patch> FindPatches(const Screenshot& shot, const std::function<bool(Rgb)>& matches,
                               int fromRow, int toRow) {
    const int w = shot.width;
    const int top = std::max(fromRow, 0);
    const int bottom = std::min(toRow, shot.height);
    auto at = [&](int x, int y) { return matches(PixelOf(shot, x, y)); };
    // Sized for the whole shot so indices need no shift by fromRow.
    std::vector<char> seen(static_cast<size_t>(w) * std::max(shot.height, 0), 0);
    std::vector<Patch> patches;
    for (int y0 = top; y0 < bottom; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<size_t>(y0) * w + x0] || !at(x0, y0))
                continue;
            // box.y is never widened later: the scan runs top to bottom, so the seed is already
            // the patch's topmost pixel, while the fill can still reach left of x0.
            Patch patch{{x0, y0, 1, 1}, 0};
            int right = x0;
            int lowest = y0;
            std::vector<std::pair<int, int>> stack = {{x0, y0}};
            seen[static_cast<size_t>(y0) * w + x0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++patch.pixels;
                patch.box.x = std::min(patch.box.x, x);
                right = std::max(right, x);
                lowest = std::max(lowest, y);
                const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < top || nx >= w || ny >= bottom)
                        continue;
                    char& s = seen[static_cast<size_t>(ny) * w + nx];
                    if (!s && at(nx, ny)) {
                        s = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
            patch.box.width = right - patch.box.x + 1;
            patch.box.height = lowest - patch.box.y + 1;
            patches.push_back(patch);
        }
    }
    return patches;
}

std::optional<WindowBox> FindFilledPatch(const Screenshot& shot, Rgb fill, int fromRow) {
    const std::vector<Patch> patches = FindPatches(
        shot, [fill](Rgb c) { return c == fill; }, fromRow, shot.height);
    // Largest by pixel count; of equal patches max_element keeps the first found, the
    // topmost-leftmost seed.
    const auto largest =
        std::max_element(patches.begin(), patches.end(),
                         [](const Patch& a, const Patch& b) { return a.pixels < b.pixels; });
    if (largest == patches.end())
        return std::nullopt;
    return largest->box;
}

bool ClickInWindow(unsigned long window, int x, int y) {
    // Coordinates are relative to the window, and no click happens when the pointer did not
    // arrive.
    return Xdotool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x),
                    std::to_string(y)})
               .has_value() &&
           Xdotool({"click", "1"}).has_value();
}

bool ScrollInWindow(unsigned long window, int x, int y, int notches, bool down) {
    // Buttons 4 and 5 are X's scroll up and down; 150 ms between notches.
    return Xdotool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x),
                    std::to_string(y)})
               .has_value() &&
           Xdotool(
               {"click", "--repeat", std::to_string(notches), "--delay", "150", down ? "5" : "4"})
               .has_value();
}

bool ClickOk(unsigned long window) {
    // A window is found once it is mapped, which can be before it is painted (a slow start, a
    // sanitizer build): look again until the button shows.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    do {
        // Each look takes a fresh screenshot; the click point is the patch's centre moved back
        // into window coordinates through the shot's origin.
        if (const auto shot = TakeScreenshot(window)) {
            // The bottom bar: below the pages, in the lowest fifth of the dialog.
            const auto button = FindFilledPatch(*shot, kPrimaryButtonFill, shot->height * 4 / 5);
            // A patch the size of a button, not the one-pixel separator above the bar.
            if (button && button->width >= 20 && button->height >= 10)
                return ClickInWindow(window, shot->originX + button->x + button->width / 2,
                                     shot->originY + button->y + button->height / 2);
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool SaveScreenshotArtefact(const Screenshot& shot, const std::string& suite,
                            const std::string& name) {
    // Refuses a shot whose buffer does not hold exactly width × height × 3 bytes.
    if (shot.width <= 0 || shot.height <= 0 ||
        shot.rgb.size() != std::size_t(shot.width) * std::size_t(shot.height) * 3)
        return false;
    const fs::path folder = fs::path(TVX_BIN_DIR).parent_path() / "artifacts" / suite;
    std::error_code ignored;
    // A folder that cannot be created shows up as a failed write rather than an exception.
    fs::create_directories(folder, ignored);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(shot.width);
    image.height = png_uint_32(shot.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng's simplified API to use width × 3 bytes per row.
    const bool written = png_image_write_to_file(&image, (folder / (name + ".png")).c_str(), 0,
                                                 shot.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

} // namespace tvx::test
