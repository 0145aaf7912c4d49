#pragma once

// An ffmpeg command line read the way ffmpeg reads it: global options, then each input with the
// options before its -i, then each output with the options before its name.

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

void AppendOptions(std::vector<std::string>& out, const std::vector<LineOption>& options);

} // namespace tvx::ffvantor
