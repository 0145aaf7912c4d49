#pragma once

// Running the programs an export benchmark times: wall time, processor time and peak memory of
// a program and everything it starts, and the encoder children's arguments that a capture run
// (tvx_bench_capture) kept.

#include "bench/common/BenchStats.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tvx::bench {

namespace fs = std::filesystem;

// The folder an export benchmark works in: `folder` (the system's temporary folder's
// tvx-bench-export when empty), made absolute, then `name`; created when missing.
inline fs::path ExportBenchFolder(const fs::path& folder, const std::string& name) {
    const fs::path base = folder.empty() ? fs::temp_directory_path() / "tvx-bench-export" : folder;
    const fs::path made = fs::absolute(base) / name;
    std::error_code ignored;
    fs::create_directories(made, ignored);
    return made;
}

// Gives the plug-ins a settings folder of their own under `folder`, so that a timed render writes
// no log and opens no folder; ffvantor runs the ffmpeg it was built with, whatever a caller chose.
inline void UseOwnSettingsFolder(const fs::path& folder) {
    const fs::path config = folder / "config";
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("TVX_FFMPEG");
}

struct ProgramRun {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the program and everything it started
    int64_t peakKb = 0;     // the process's own peak resident size
    int64_t treePeakKb = 0; // the peak of its resident size and its descendants' together
    std::string errors;
};

// User and system time of this process's children that have ended and were waited for,
// grandchildren included: fields 16 and 17 of /proc/self/stat, in the kernel's fixed 100 ticks a
// second.
inline double ChildrenCpuSeconds() {
    std::ifstream stat("/proc/self/stat");
    std::string text;
    std::getline(stat, text);
    // The command name may hold blanks: count fields from the ')' that closes it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 17; ++index) {
        if (index >= 16)
            ticks += std::atof(field.c_str());
    }
    return ticks / 100.0;
}

inline int64_t ReadPeakKb(const std::string& statusPath) {
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    }
    return -1;
}

inline int64_t ReadRssKb(const std::string& statusPath) {
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    }
    return 0;
}

// The resident size of `root` and every process below it (the encoder and its stages), now.
inline int64_t TreeRssKb(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] < '0' || name[0] > '9')
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        children[parent].push_back(pid_t(std::atoi(name.c_str())));
    }
    int64_t total = 0;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        total += ReadRssKb("/proc/" + std::to_string(pid) + "/status");
        for (pid_t child : children[pid])
            pending.push_back(child);
    }
    return total;
}

// ffmpeg alone fed its raw frames through a plain pipe, as "cat frames | ffmpeg -i - ..." would:
// what any exporter writing into ffmpeg's standard input can reach at best.
inline ProgramRun RunPiped(const std::vector<std::string>& argv, const fs::path& rawFrames) {
    ProgramRun run;
    tvx::ChildProcess child;
    tvx::ChildProcess::StartStep step;
    const tvx::bench::Stopwatch clock;
    if (!child.Start(argv, step)) {
        run.errors = "cannot start " + argv[0];
        return run;
    }
    std::thread reader([&] {
        char buffer[4096];
        ptrdiff_t n;
        while ((n = child.ReadError(buffer, sizeof buffer)) > 0)
            run.errors.append(buffer, size_t(n));
    });
    std::ifstream in(rawFrames, std::ios::binary);
    std::vector<char> block(1 << 20);
    bool ok = true;
    while (ok && in) {
        in.read(block.data(), std::streamsize(block.size()));
        size_t written = 0;
        if (in.gcount() > 0)
            ok = child.WriteAll(block.data(), size_t(in.gcount()), written,
                                std::chrono::seconds(60));
    }
    child.CloseInput();
    child.Wait();
    run.seconds = clock.Seconds();
    reader.join();
    run.ok = ok && child.ExitCode() == 0;
    return run;
}

// Runs a program to its end: wall time, its own peak memory, and what it said on stderr.
inline ProgramRun RunProgram(const std::vector<std::string>& argv) {
    ProgramRun run;
    tvx::ChildProcess child;
    tvx::ChildProcess::StartStep step;
    const double cpuBefore = ChildrenCpuSeconds();
    const tvx::bench::Stopwatch clock;
    if (!child.Start(argv, step)) {
        run.errors = "cannot start " + argv[0];
        return run;
    }
    child.CloseInput();
    std::thread reader([&] {
        char buffer[4096];
        ptrdiff_t n;
        while ((n = child.ReadError(buffer, sizeof buffer)) > 0)
            run.errors.append(buffer, size_t(n));
    });
    const std::string statusPath = "/proc/" + std::to_string(child.Pid()) + "/status";
    for (int round = 0; !child.Wait(std::chrono::milliseconds(2)); ++round) {
        const int64_t peak = ReadPeakKb(statusPath);
        if (peak > run.peakKb)
            run.peakKb = peak;
        // The whole tree is a scan of every process: every 20 ms is enough for frames that
        // stay in memory for longer than that.
        if (round % 10 == 0)
            run.treePeakKb = std::max(run.treePeakKb, TreeRssKb(pid_t(child.Pid())));
    }
    run.seconds = clock.Seconds();
    run.cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
    reader.join();
    run.ok = child.ExitCode() == 0;
    return run;
}

inline std::vector<std::string> ReadArgs(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report option's file, escaped as the encoder reads it.
inline std::string ReportValue(const std::string& original, const fs::path& reportFile) {
    std::string escaped;
    for (char c : reportFile.string()) {
        if (c == '\\' || c == ':' || c == '\'')
            escaped += '\\';
        escaped += c;
    }
    const size_t level = original.rfind(":level=");
    return "file=" + escaped + (level == std::string::npos ? "" : original.substr(level));
}

} // namespace tvx::bench
