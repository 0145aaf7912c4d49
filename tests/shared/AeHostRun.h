#pragma once
// Runs the real tvx-ae-host for a test: what it printed on each stream and how it ended.

#include "tests/shared/RenderedFiles.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tvx::test {

struct HostRun {
    std::optional<int> exitCode;
    std::string out;    // the job's report
    std::string errors; // the session's errors, the console text, the host's complaints
};

// A shell word that stands for `text` exactly, whatever it holds.
inline std::string ShellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

inline HostRun RunAeHost(const std::vector<std::string>& args, const ScratchFolder& scratch) {
    std::string command = ShellWord(std::string(TVX_BIN_DIR) + "/tvx-ae-host");
    for (const std::string& arg : args) {
        command += " " + ShellWord(arg);
    }
    const std::string errorsPath = scratch / "host-errors.txt";
    command += " 2>" + ShellWord(errorsPath) + " </dev/null";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.errors = ReadFile(errorsPath);
    fs::remove(errorsPath);
    return run;
}

// The samples the host says it delivered to its output module `module` (1-based).
inline long long SamplesDelivered(const HostRun& run, int module = 1) {
    const std::string key =
        "output module " + std::to_string(module) + ": sound samples delivered: ";
    const auto at = run.out.find(key);
    return at == std::string::npos ? -1 : std::stoll(run.out.substr(at + key.size()));
}

inline void WriteConfig(const ScratchFolder& scratch, const std::string& lines) {
    fs::create_directories(scratch.Path() / "config/Orvalen/Tessavox");
    std::ofstream(scratch.Path() / "config/Orvalen/Tessavox/Config.ini") << lines;
}

} // namespace tvx::test
