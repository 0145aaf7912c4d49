#include "platform/DesktopOpen.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Openers that outlived our wait: reaped without waiting at the next request, so no zombie
// piles up and no thread of ours runs inside a plug-in that the host may unload.
std::mutex& PendingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<pid_t>& Pending() {
    static std::vector<pid_t> pending;
    return pending;
}

void ReapPending() {
    std::lock_guard lock(PendingMutex());
    auto& pending = Pending();
    std::erase_if(pending, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// xdg-open hands the target to the desktop and exits; a fallback opener may stay with its
// application, so the wait is bounded.
void ReapOrKeep(pid_t pid) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        if (steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(milliseconds(20));
    }
    std::lock_guard lock(PendingMutex());
    Pending().push_back(pid);
}

bool DefaultOpen(const std::string& target) {
    ReapPending();
    if (target.empty())
        return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return false;
    }
    ReapOrKeep(pid);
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
