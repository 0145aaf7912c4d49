#pragma once

// What ffprobe and ffmpeg read back of a movie the encoder finished: any report asked for, the
// side data of its picture (spherical mapping, stereo layout) and its packets hashed.

#include "tests/shared/BoxList.h"
#include "tests/shared/RunProgram.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tvx::test {

// What ffprobe prints on standard output for some options, and on standard error.
struct ProbeAnswer {
    std::string report;
    std::string errors;
};

inline ProbeAnswer ProbeWith(const std::filesystem::path& file,
                             const std::vector<std::string>& options, const char* level = "error") {
    const std::filesystem::path answer = file.string() + ".probe";
    std::vector<std::string> argv = {TVX_FFPROBE_PATH, "-v", level};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-o", answer.string(), file.string()});
    const auto run = RunProgram(argv);
    ProbeAnswer result{ReadFile(answer.string()), run.errors};
    std::filesystem::remove(answer);
    return result;
}

// The side data ffprobe shows for the first video stream: type -> its "key=value" lines.
inline std::map<std::string, std::map<std::string, std::string>>
SideData(const std::filesystem::path& file) {
    std::map<std::string, std::map<std::string, std::string>> found;
    std::istringstream lines(ProbeWith(file, {"-select_streams", "v:0", "-show_streams"}).report);
    std::map<std::string, std::string>* current = nullptr;
    std::map<std::string, std::string> block;
    for (std::string line; std::getline(lines, line);) {
        if (line == "[SIDE_DATA]") {
            block.clear();
            current = &block;
        } else if (line == "[/SIDE_DATA]" && current) {
            found[block["side_data_type"]] = block;
            current = nullptr;
        } else if (current && line.find('=') != std::string::npos) {
            block[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return found;
}

// Every packet of the file's picture and sound, hashed: equal means bit-identical media. What
// ffmpeg reads from the metadata is left out: the side data it hangs on a stream's first packet
// (the spherical mapping among it) and the channel layout.
inline std::string PacketHashes(const std::filesystem::path& file) {
    const std::filesystem::path hashes = file.string() + ".md5";
    RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-i", file.string(), "-map", "0:v", "-map", "0:a?",
                "-c", "copy", "-f", "framemd5", hashes.string()});
    std::istringstream lines(ReadFile(hashes.string()));
    std::filesystem::remove(hashes);
    std::string packets;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#channel_layout_name", 0) != 0)
            packets += line.substr(0, line.find(", S=")) + "\n";
    }
    return packets;
}

} // namespace tvx::test
