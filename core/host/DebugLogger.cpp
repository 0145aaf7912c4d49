/*
 * Builds and writes error lines for one debug logger whose state lives in a function-local static,
 * so every caller shares it. WriteErrorLogLine returns early unless the level allows errors and an
 * output is on. It then joins a prefix of elapsed time, tag, thread, processor and source base
 * name with the function and message, and writes the line to the log file, the stderr stream, or
 * both.
 */
#include "core/host/DebugLogger.h"

#include "platform/ThreadInfo.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace tvx {

namespace {

// Same clock as startTime is expected to hold, so their difference divided by 1000 gives elapsed
// microseconds.
std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string PadRight(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

LoggerState& GetLoggerState() {
    static LoggerState state;
    return state;
}

std::string FormatThreadId(long threadId) {
    return PadRight(std::to_string(threadId), 5);
}

// A processor of 100 or more gives four characters, such as "~123", and widens that column.
std::string FormatProcessorTag(int processor) {
    std::string tag = "~" + std::to_string(processor);
    if (processor < 10)
        tag += ' ';
    return tag;
}

// The dot is sought only in the base name, so "src/a.b/DebugLogger.cpp" gives "DebugLogger" padded
// to 15; longer names are cut at 15.
std::string FormatSourceName(std::string_view sourcePath) {
    const size_t slash = sourcePath.find_last_of("\\/");
    std::string_view name =
        slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string text(name.substr(0, 15));
    return PadRight(std::move(text), 15);
}

std::string BuildLogPrefix(std::int64_t elapsedMicroseconds, int level, long threadId,
                           int processor, std::string_view sourcePath) {
    // A level outside LogLineTags leaves the tag empty rather than indexing past the array.
    const char* tag = (level >= 0 && level < static_cast<int>(LogLineTags.size()))
                          ? LogLineTags[static_cast<size_t>(level)]
                          : "";
    std::string prefix = std::to_string(elapsedMicroseconds);
    prefix += '|';
    prefix += tag;
    prefix += '|';
    prefix += FormatThreadId(threadId);
    prefix += '|';
    prefix += FormatProcessorTag(processor);
    prefix += '|';
    prefix += FormatSourceName(sourcePath);
    prefix += "| ";
    return prefix;
}

} // namespace tvx

void WriteErrorLogLine(std::string_view message, const char* sourcePath, const char* function) {
    tvx::LoggerState& state = tvx::GetLoggerState();
    // Level defaults to 5 (off), so nothing is written until it is set to 4 or below.
    if (state.level > tvx::kLogLevelError)
        return;
    const bool toFile = state.fileOutput && !state.fileOutputBlocked;
    if (!toFile && !state.debuggerOutput)
        return;
    const std::int64_t elapsed = (tvx::SteadyNanoseconds() - state.startTime) / 1000;
    std::string line =
        tvx::BuildLogPrefix(elapsed, tvx::kLogLevelError, tvx::CurrentThreadId(),
                            tvx::CurrentProcessorNumber(), sourcePath ? sourcePath : "");
    line += function ? function : "";
    line += '|';
    line += message;
    line += '\n';
    if (toFile) {
        // When locked, the lock is held while the file is opened, written and closed, once per
        // line.
        std::unique_lock<std::mutex> lock(state.mutex, std::defer_lock);
        if (!state.singleThread)
            lock.lock();
        std::ofstream file(state.logFilePath, std::ios::app | std::ios::binary);
        file << line;
    }
    // The stderr write happens after the lock's scope has ended.
    if (state.debuggerOutput) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}
