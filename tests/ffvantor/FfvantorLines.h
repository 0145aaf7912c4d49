#pragma once

// ffvantor's command lines as the suite's scripted runs give them: the program, the options of a
// ProRes output, and a shell that starts it with the raw frames on standard input, as a user's
// script would.

#include <string>
#include <vector>

namespace tvx::test::lines {

using Args = std::vector<std::string>;

inline const std::string kFfvantor = std::string(TVX_BIN_DIR) + "/ffvantor";

inline const Args kProRes = {"-c:v", "prores_ks", "-profile:v", "2", "-metadata:s", "encoder=TVX"};

// `options` with `more` after them.
inline Args With(Args options, const Args& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// /bin/sh running ffvantor on `line` with `redirections` (the frames file is $frames there), as
// a program's argument vector.
inline Args FfvantorThroughShell(const std::string& redirections, const std::string& frames,
                                 const Args& line) {
    Args command = {"/bin/sh", "-c",   "frames=$1; shift; exec \"$@\" " + redirections,
                    "sh",      frames, kFfvantor};
    command.insert(command.end(), line.begin(), line.end());
    return command;
}

} // namespace tvx::test::lines
