#pragma once
// End-to-end helpers: the real tvx-ppro-host exporting through the real plug-in and encoder into a
// folder of the test's own, read back with ffprobe and ffmpeg.

#include "encoder/RunProgram.h"
#include "hosts/ppro/SyntheticSource.h"
#include "shared/ProcessChecks.h"
#include "shared/StreamFacts.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tvx::exporttest {

namespace fs = std::filesystem;

// A fresh folder for the outputs and the settings folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("tvx-export-" + std::to_string(random()));
        fs::create_directories(path_ / "config");
        // Global settings of this run only: the defaults, no log unless asked.
        setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Every file beside the outputs (the settings folder aside).
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            if (entry.path().filename() != "config") {
                names.insert(entry.path().filename().string());
            }
        }
        return names;
    }

private:
    fs::path path_;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline test::ProgramResult RunHost(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(TVX_BIN_DIR) + "/tvx-ppro-host"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv, std::chrono::seconds(300));
}

// Global settings of the scratch folder's run with the encode log kept beside the output.
inline void WriteLogOn(const ScratchFolder& scratch) {
    fs::create_directories(scratch.Path() / "config/Orvalen/Tessavox");
    std::ofstream(scratch.Path() / "config/Orvalen/Tessavox/Config.ini") << "writeLog=1\n";
}

// An executable shell script in the scratch folder (a stand-in for ffmpeg behind the encoder).
inline std::string WriteScript(const ScratchFolder& scratch, const std::string& name,
                               const std::string& body) {
    const std::string path = scratch / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
}

inline bool WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(path);
}

// The process ids a stand-in script wrote into a file, one a line.
inline std::vector<pid_t> ReadPids(const std::string& path) {
    std::ifstream in(path);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// The test host exporting in the background, for the tests that need a render in progress.
class BackgroundExport {
public:
    explicit BackgroundExport(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(TVX_BIN_DIR) + "/tvx-ppro-host");
        ChildProcess::StartStep step;
        started = host.Start(args, step);
    }
    // Waits for the end; the exit code (128 + signal when killed), empty when it had to be
    // killed here.
    std::optional<int> Finish(std::string& errors) {
        char buffer[4096];
        for (ptrdiff_t n; (n = host.ReadError(buffer, sizeof buffer)) > 0;)
            errors.append(buffer, size_t(n));
        if (!host.Wait(std::chrono::seconds(300)))
            host.KillAndReap();
        return host.ExitCode();
    }
    ChildProcess host;
    bool started = false;
};

using test::GroupEnded;
using test::ProcessEnded;
using test::StreamFacts;

inline std::vector<StreamFacts> Probe(const std::string& path, const ScratchFolder& scratch) {
    const std::string report = scratch / "probe.txt";
    test::RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", report, "-show_entries",
                      "stream=codec_type,codec_name,profile,width,height,nb_frames,sample_rate,"
                      "channels,sample_fmt,pix_fmt,codec_tag_string:stream_tags=timecode,encoder",
                      "-of", "compact=p=0", path});
    std::vector<StreamFacts> streams = test::ParseCompactStreams(ReadText(report));
    fs::remove(report);
    return streams;
}

inline std::vector<StreamFacts> StreamsOfType(const std::vector<StreamFacts>& all,
                                              const std::string& type) {
    std::vector<StreamFacts> out;
    for (const auto& s : all) {
        if (s.count("codec_type") && s.at("codec_type") == type) {
            out.push_back(s);
        }
    }
    return out;
}

// What a decoded frame shows: the dominant colour of each quadrant, the corner mark, the number.
struct PictureReading {
    char quadrant[4] = {'?', '?', '?', '?'}; // 'r', 'g', 'b' or 'y'
    bool cornerWhite = false;
    std::uint32_t frameNumber = 0;
    int alpha[4] = {-1, -1, -1, -1};
};

inline char Dominant(const std::uint8_t* p) {
    const int r = p[0], g = p[1], b = p[2];
    if (r > 120 && g > 120 && b < 100) {
        return 'y';
    }
    if (r > g + 60 && r > b + 60) {
        return 'r';
    }
    if (g > r + 60 && g > b + 60) {
        return 'g';
    }
    if (b > r + 60 && b > g + 60) {
        return 'b';
    }
    return '?';
}

// Decodes frame `n` of the output as RGBA and reads the pattern back.
inline PictureReading ReadFrame(const std::string& path, int n, int width, int height,
                                const ScratchFolder& scratch) {
    const std::string raw = scratch / "frame.rgba";
    test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", path, "-vf",
                      "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                      "rawvideo", "-pix_fmt", "rgba", raw});
    const std::string bytes = ReadText(raw);
    fs::remove(raw);
    PictureReading reading;
    if (bytes.size() < std::size_t(width) * height * 4) {
        return reading;
    }
    auto at = [&](int x, int y) {
        return reinterpret_cast<const std::uint8_t*>(bytes.data()) +
               4 * (std::size_t(y) * width + x);
    };
    const pprohost::PatternGeometry g(width, height);
    for (int q = 0; q < 4; ++q) {
        int x = 0, y = 0;
        g.QuadrantCentre(q, x, y);
        reading.quadrant[q] = Dominant(at(x, y));
        reading.alpha[q] = at(x, y)[3];
    }
    const std::uint8_t* corner = at(g.corner.width / 2, g.corner.height / 2);
    reading.cornerWhite = corner[0] > 200 && corner[1] > 200 && corner[2] > 200;
    for (int bit = 0; bit < pprohost::PatternGeometry::kFrameBits; ++bit) {
        int x = 0, y = 0;
        g.BitCentre(bit, x, y);
        if (at(x, y)[1] > 128) {
            reading.frameNumber |= 1u << bit;
        }
    }
    return reading;
}

} // namespace tvx::exporttest
