#pragma once
// End-to-end helpers: the real tvx-ppro-host exporting through the real plug-in and encoder into a
// folder of the test's own, read back with ffprobe and ffmpeg.

#include "testhosts/premiere/SyntheticSource.h"
#include "tests/shared/ProcessChecks.h"
#include "tests/shared/RenderedFiles.h"
#include "tests/shared/RunProgram.h"

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tvx::test {

namespace fs = std::filesystem;
using test::PictureReading;
using test::Probe;
using test::ReadFile;
using test::ReadFrame;
using test::ScratchFolder;
using test::StreamFacts;
using test::StreamsOfType;

inline test::ProgramResult RunHost(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(TVX_BIN_DIR) + "/tvx-ppro-host"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv, std::chrono::seconds(300));
}

// Global settings of the scratch folder's run with the encode log kept beside the output.
inline void WriteLogOn(const ScratchFolder& scratch) {
    fs::create_directories(scratch.Path() / "config/Orvalen/Tessavox");
    std::ofstream(scratch.Path() / "config/Orvalen/Tessavox/Config.ini") << "writeLog=1\n";
}

// An executable shell script in the scratch folder (a stand-in for ffmpeg behind the encoder).
inline std::string WriteScript(const ScratchFolder& scratch, const std::string& name,
                               const std::string& body) {
    const std::string path = scratch / name;
    WriteExecutable(path, "#!/bin/sh\n" + body);
    return path;
}

inline bool WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(path);
}

// The process ids a stand-in script wrote into a file, one a line.
inline std::vector<pid_t> ReadPids(const std::string& path) {
    std::ifstream in(path);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// The test host exporting in the background, for the tests that need a render in progress.
class BackgroundExport {
public:
    explicit BackgroundExport(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(TVX_BIN_DIR) + "/tvx-ppro-host");
        ChildProcess::StartStep step;
        started = host.Start(args, step);
    }
    // Waits for the end; the exit code (128 + signal when killed), empty when it had to be
    // killed here.
    std::optional<int> Finish(std::string& errors) {
        char buffer[4096];
        for (ptrdiff_t n; (n = host.ReadError(buffer, sizeof buffer)) > 0;)
            errors.append(buffer, size_t(n));
        if (!host.Wait(std::chrono::seconds(300)))
            host.KillAndReap();
        return host.ExitCode();
    }
    ChildProcess host;
    bool started = false;
};

using test::GroupEnded;
using test::ProcessEnded;

} // namespace tvx::test
