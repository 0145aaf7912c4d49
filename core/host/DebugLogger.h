#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace tvx {

// Levels by number; 5 turns the logger off, which is where this product keeps it.
inline constexpr int kLogLevelError = 4;
inline constexpr int kLogLevelOff = 5;
inline constexpr std::array<const char*, 6> LogLevelNames = {"TRACE", "DEBUG", "INFO",
                                                             "WARN",  "ERR",   "DESACTIVATED"};
inline constexpr std::array<const char*, 5> LogLineTags = {"TRACE", "DEBUG", "INFO ", "WARN ",
                                                           "ERR  "};

// Process-wide state of the debug logger. Nothing in the product raises the level or turns an
// output on; tests do, and put it back.
struct LoggerState {
    std::string logFilePath;
    bool singleThread = false; // writers skip the lock
    std::mutex mutex;
    int level = kLogLevelOff;
    bool fileOutput = false;
    bool fileOutputBlocked = false;
    bool debuggerOutput = false; // standard error here
    std::int64_t startTime = 0;  // steady-clock nanoseconds
};

LoggerState& GetLoggerState();

// Pieces of a line's prefix.
std::string FormatThreadId(long threadId);                 // padded with blanks to 5 characters
std::string FormatProcessorTag(int processor);             // "~3 " or "~12"
std::string FormatSourceName(std::string_view sourcePath); // base name, 15 characters
// "<elapsed us>|<tag>|<thread>|<processor>|<source>| "
std::string BuildLogPrefix(std::int64_t elapsedMicroseconds, int level, long threadId,
                           int processor, std::string_view sourcePath);

} // namespace tvx

// Writes "<prefix><function>|<message>\n" at level ERR to the outputs that are on, when the
// level is ERR or below. The message is UTF-8.
void WriteErrorLogLine(std::string_view message, const char* sourcePath, const char* function);
