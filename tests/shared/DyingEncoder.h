#pragma once
// An ffmpeg that takes the first frames of a raw video input, or of the frames ffvantor encoded
// itself (its writer stage reads them as a movie on standard input), and then dies, as a crashing
// encoder would; any other encoding runs the real one. Point TVX_FFMPEG at it.

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace tvx::test {

inline std::string WriteDyingEncoder(const std::string& path) {
    // The encoded frames are a few kilobytes each: the writer stage dies after the first.
    std::ofstream(path) << "#!/bin/sh\n"
                           "case \"$*\" in\n"
                           "*rawvideo*) head -c 200000 >/dev/null;;\n"
                           "*\"-i pipe:0\"*) head -c 4096 >/dev/null;;\n"
                           "*) exec " TVX_FFMPEG_PATH " \"$@\";;\n"
                           "esac\n"
                           "echo 'simulated encoder crash' >&2\n"
                           "exit 3\n";
    chmod(path.c_str(), 0755);
    return path;
}

} // namespace tvx::test
