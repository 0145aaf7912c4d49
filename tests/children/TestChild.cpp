// A stand-in child for the runner and probe tests. The first argument picks a behaviour; run
// without arguments it reads its behaviour from the file "<program>.behaviour" beside it, which
// lets a test copy it into a folder as "ffvantor" and script what that prints.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void Say(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

[[noreturn]] void Forever() {
    for (;;)
        pause();
}

size_t DrainInput() {
    char buffer[65536];
    size_t total = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0)
            total += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            return total;
    }
}

// Starts a process that outlives this one and keeps its standard error open; says its id.
void LeaveAProcessBehind() {
    const pid_t left = fork();
    if (left == 0)
        Forever();
    Say("left=" + std::to_string(left) + "\n");
}

// Behaviour file: the first line is "print <exit code>", "silent <exit code>", "hang" or
// "orphan <exit code>" (print, then exit leaving a process behind that holds standard error);
// the rest is printed on standard error as it is.
int FromBehaviourFile(const char* program) {
    std::ifstream file(std::string(program) + ".behaviour", std::ios::binary);
    std::string mode;
    std::getline(file, mode);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (mode == "hang") {
        Say(text);
        Forever();
    }
    if (mode.rfind("print ", 0) == 0) {
        Say(text);
        return std::atoi(mode.c_str() + 6);
    }
    if (mode.rfind("orphan ", 0) == 0) {
        Say(text);
        LeaveAProcessBehind();
        return std::atoi(mode.c_str() + 7);
    }
    if (mode.rfind("silent ", 0) == 0)
        return std::atoi(mode.c_str() + 7);
    Say("no behaviour\n");
    return 2;
}

} // namespace

// In place of ffmpeg behind the encoder stand-in: says it waits, then which stop signal came,
// and exits with 40 + its number, so that a test sees the signal was passed on.
[[noreturn]] void AwaitStopSignal() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    sigaddset(&stops, SIGQUIT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    Say("waiting\n");
    int signal = 0;
    sigwait(&stops, &signal);
    Say("got signal " + std::to_string(signal) + "\n");
    _exit(40 + signal);
}

int main(int argc, char** argv) {
    if (std::getenv("TVX_CHILD_AWAIT_SIGNAL"))
        AwaitStopSignal();
    if (std::getenv("TVX_CHILD_PRINT_ARGS")) {
        // In place of ffmpeg behind the encoder stand-in: shows what it would have run, then
        // ends as TVX_CHILD_EXIT (a status) or TVX_CHILD_RAISE (a signal) say.
        for (int i = 1; i < argc; ++i)
            Say(std::string("arg:") + argv[i] + "\n");
        const char* report = std::getenv("FFREPORT");
        Say(std::string("FFREPORT=") + (report ? report : "<unset>") + "\n");
        if (const char* raise = std::getenv("TVX_CHILD_RAISE")) {
            signal(std::atoi(raise), SIG_DFL);
            kill(getpid(), std::atoi(raise));
        }
        const char* status = std::getenv("TVX_CHILD_EXIT");
        return status ? std::atoi(status) : 0;
    }
    if (argc < 2)
        return FromBehaviourFile(argv[0]);
    const std::string mode = argv[1];
    if (mode == "exit")
        return argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "say") { // say TEXT CODE
        Say(argc > 2 ? argv[2] : "");
        return argc > 3 ? std::atoi(argv[3]) : 0;
    }
    if (mode == "count") {
        const size_t total = DrainInput();
        Say("bytes=" + std::to_string(total) + "\n");
        return 0;
    }
    if (mode == "slow-checksum") { // reads in small pieces, resting now and then
        char buffer[4096];
        size_t total = 0;
        uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                hash = (hash ^ uint8_t(buffer[i])) * 1099511628211ull;
            total += size_t(n);
            if (total % (256 * 1024) < size_t(n))
                Pause(2);
        }
        char text[64];
        std::snprintf(text, sizeof text, "bytes=%zu fnv=%016llx\n", total,
                      (unsigned long long)hash);
        Say(text);
        return 0;
    }
    if (mode == "fail-after-input") {
        DrainInput();
        Say("Error: the encoder gave up\n");
        return 3;
    }
    if (mode == "never-read")
        Forever();
    if (mode == "never-exit") {
        DrainInput();
        Say("input ended\n");
        Forever();
    }
    if (mode == "orphan") {
        LeaveAProcessBehind();
        return 0;
    }
    if (mode == "escape") { // leaves a process behind in a session of its own, out of reach
        const pid_t left = fork();
        if (left == 0) {
            setsid();
            Forever();
        }
        Say("left=" + std::to_string(left) + "\n");
        return 0;
    }
    if (mode == "family") { // says its id and its helper's, then waits for ever with it
        const pid_t helper = fork();
        if (helper == 0)
            Forever();
        Say("pid=" + std::to_string(getpid()) + " left=" + std::to_string(helper) + "\n");
        DrainInput();
        Forever();
    }
    if (mode == "busy-after-input") { // busy MS milliseconds without a word, then exits 0
        DrainInput();
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
        volatile uint64_t spin = 0;
        while (std::chrono::steady_clock::now() < until)
            spin = spin + 1;
        return 0;
    }
    if (mode == "chatty-after-input") { // idle MS milliseconds, saying something now and then
        DrainInput();
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
        while (std::chrono::steady_clock::now() < until) {
            Say("frame=    1 fps=0.0\n");
            Pause(200);
        }
        return 0;
    }
    if (mode == "split-utf8") {
        Say("caf\xC3");
        Pause(200);
        Say("\xA9 \xE2\x82");
        Pause(200);
        Say("\xAC\n");
        return 0;
    }
    if (mode == "progress") {
        Say("frame=    1 fps=0.0 first chunk\n");
        Pause(100);
        Say("frame=  250 fps= 25 q=1.0 size=10kB\n");
        Pause(100);
        Say("frame=  500 fps= 25 q=1.0 size=20kB\n");
        return 0;
    }
    Say("unknown mode " + mode + "\n");
    return 2;
}
