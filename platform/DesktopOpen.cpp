#include "platform/DesktopOpen.h"

#include "platform/ChildLaunch.h"
#include "platform/ExecutableSearch.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>

namespace tvx {

namespace {

std::mutex& OpenerMutex() {
    static std::mutex mutex;
    return mutex;
}

DesktopOpener& Opener() {
    static DesktopOpener opener;
    return opener;
}

// The opener runs detached from us, with default signal handling, no signal blocked and standard
// input from /dev/null: the caller (the GUI thread) never waits for it, and it may stay with the
// application it started.
bool DefaultOpen(const std::string& target) {
    if (target.empty())
        return false;
    ChildLaunch launch;
    launch.argv = {FindExecutableOnPath("xdg-open"), target};
    if (launch.argv.front().empty()) {
        errno = ENOENT;
        return false;
    }
    const UniqueFd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!devNull.IsOpen())
        return false;
    launch.input = devNull.Get();
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        launch.actions.emplace_back(signal, defaults);
    sigemptyset(&launch.mask);
    if (const int error = LaunchDetached(launch); error != 0) {
        errno = error;
        return false;
    }
    return true;
}

} // namespace

bool OpenWithDesktop(const std::string& target) {
    DesktopOpener opener;
    {
        std::lock_guard lock(OpenerMutex());
        opener = Opener();
    }
    return opener ? opener(target) : DefaultOpen(target);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener) {
    std::lock_guard lock(OpenerMutex());
    DesktopOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

} // namespace tvx
