#pragma once

// An ffmpeg command line read the way ffmpeg reads it: global options, then each input with the
// options before its -i, then each output with the options before its name.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::ffvantor {

struct LineOption {
    std::string name; // with its dash and any stream specifier: "-c:v"
    std::optional<std::string> value;

    // "-c" of "-c:v:0".
    std::string_view Base() const;
    // "v:0" of "-c:v:0"; empty when the option names no stream.
    std::string_view StreamSpecifier() const;
    // True when the option reaches a video stream: it names none, or video.
    bool NamesVideo() const;
};

struct LineFile {
    std::vector<LineOption> options;
    std::string url;
};

struct FfmpegLine {
    std::vector<LineOption> globalOptions;
    std::vector<LineFile> inputs;
    std::vector<LineFile> outputs;
};

// False with `error` set when the line ends in options that belong to no file, or an option
// lacks its value.
bool ParseFfmpegLine(const std::vector<std::string>& arguments, FfmpegLine& line,
                     std::string& error);

template <std::size_t N> bool IsOneOf(std::string_view value, const std::string_view (&table)[N]) {
    return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

void AppendOptions(std::vector<std::string>& out, const std::vector<LineOption>& options);

// The writer stage's line: `line` with its first input replaced by the encoded frames, a QuickTime
// movie on standard input, and its output's options replaced by `outputOptions`.
std::vector<std::string> WriterStageLine(const FfmpegLine& line,
                                         const std::vector<LineOption>& outputOptions);

} // namespace tvx::ffvantor
