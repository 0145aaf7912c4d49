#pragma once
// An ffmpeg that takes the first frames of a raw video input and then dies, as a crashing encoder
// would; any other encoding runs the real one. Point TVX_FFMPEG at it.

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace tvx::test {

inline std::string WriteDyingEncoder(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\n"
                           "case \"$*\" in *rawvideo*)\n"
                           "  head -c 200000 >/dev/null\n"
                           "  echo 'simulated encoder crash' >&2\n"
                           "  exit 3;;\n"
                           "esac\n"
                           "exec " TVX_FFMPEG_PATH " \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

} // namespace tvx::test
