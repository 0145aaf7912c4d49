#pragma once
// Stand-in ffmpegs that fail part-way through an encoding, for TVX_FFMPEG to point at.

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace tvx::test {

// An ffmpeg that takes the first frames of a raw video input, or of the frames ffvantor encoded
// itself (its writer stage reads them as a movie on standard input), and then dies, as a crashing
// encoder would; any other encoding runs the real one.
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

// An ffmpeg that takes a few frames of a raw video input or of the writer stage's movie, then
// fills `disk` (as another program taking the space would), says much and dies; any other
// encoding runs the real one.
inline std::string WriteDiskFillingEncoder(const std::string& path, const std::string& disk) {
    std::ofstream(path) << "#!/bin/sh\n"
                           "case \"$*\" in *rawvideo*|*\"-i pipe:0\"*)\n"
                           "  head -c 20000 >/dev/null\n"
                           "  cat /dev/zero > '"
                        << disk
                        << "/ballast' 2>/dev/null\n"
                           "  seq 4000 | sed 's/^/what the encoder said, line /' >&2\n"
                           "  exit 3;;\n"
                           "esac\n"
                           "exec " TVX_FFMPEG_PATH " \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

} // namespace tvx::test
