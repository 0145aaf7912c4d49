#pragma once

// Runs a program to its end for a test: its standard error, its exit code.

#include "platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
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

// As RunProgram, for a program that may never end (one that waits for input that does not come):
// the whole run, reading its standard error included, ends within `bound`. Past it the program's
// process group is killed and `exitCode` stays empty.
inline ProgramResult RunProgramWithin(const std::vector<std::string>& argv,
                                      std::chrono::milliseconds bound) {
    ProgramResult result;
    ChildProcess child;
    ChildProcess::StartStep step;
    if (!child.Start(argv, step))
        return result;
    result.started = true;
    child.CloseInput();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            child.KillAndReap();
            return result;
        }
        const ptrdiff_t n = child.ReadError(buffer, sizeof buffer, left);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            break;
        if (n > 0)
            result.errors.append(buffer, static_cast<size_t>(n));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!child.Wait(std::max(left, std::chrono::milliseconds(0)))) {
        child.KillAndReap();
        return result;
    }
    result.exitCode = child.ExitCode();
    return result;
}

} // namespace tvx::test
