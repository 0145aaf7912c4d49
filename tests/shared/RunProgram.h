#pragma once

// Runs a program to its end for a test: its standard error, its exit code.

#include "platform/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

struct ProgramResult {
    bool started = false;
    std::optional<int> exitCode;
    std::string errors;
};

inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                std::chrono::milliseconds bound = std::chrono::seconds(120)) {
    ProgramResult result;
    ChildProcess child;
    ChildProcess::StartStep step;
    if (!child.Start(argv, step))
        return result;
    result.started = true;
    child.CloseInput();
    char buffer[4096];
    for (;;) {
        const ptrdiff_t n = child.ReadError(buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.errors.append(buffer, static_cast<size_t>(n));
    }
    if (!child.Wait(bound))
        child.KillAndReap();
    result.exitCode = child.ExitCode();
    return result;
}

} // namespace tvx::test
