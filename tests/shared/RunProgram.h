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

// Reads the child's standard error to its end into `errors`, then waits for the child, all within
// `bound`; false when it has not ended by then (the child is left running for the caller).
inline bool ReadErrorsAndWait(ChildProcess& child, std::string& errors,
                              std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const auto left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(0));
    };
    char buffer[4096];
    for (;;) {
        if (left().count() == 0)
            return false;
        const ptrdiff_t n = child.ReadError(buffer, sizeof buffer, left());
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            break;
        if (n > 0)
            errors.append(buffer, static_cast<size_t>(n));
    }
    return child.Wait(left());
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
    if (!ReadErrorsAndWait(child, result.errors, bound)) {
        child.KillAndReap();
        return result;
    }
    result.exitCode = child.ExitCode();
    return result;
}

} // namespace tvx::test
