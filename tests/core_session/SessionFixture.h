#pragma once

// Small helpers for driving a CompressionSession through the real encoder: a synthetic source,
// the encoder's processes, and ffprobe's view of what came out.

#include "tests/shared/FileContents.h"
#include "tests/shared/ProcessChecks.h"
#include "tests/shared/ScratchFolder.h"
#include "tests/shared/StreamFacts.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvx::test::session {

namespace fs = std::filesystem;

// Quotes one argument for /bin/sh: the test's own paths only.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

inline std::string RunAndRead(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// One map per stream, keys as ffprobe names them ("codec_name", "tag:encoder", ...).
inline std::vector<StreamFacts> ProbeStreams(const fs::path& file, bool countFrames = true) {
    const std::string command =
        std::string(TVX_FFPROBE_PATH) + " -v error" + (countFrames ? " -count_frames" : "") +
        " -show_entries stream=index,codec_type,codec_name,codec_tag_string,profile,width,height,"
        "pix_fmt,r_frame_rate,nb_read_frames,nb_frames,channels,sample_rate,duration_ts,"
        "time_base:stream_tags=encoder,timecode -of compact=p=0 " +
        ShellQuoted(file.string()) + " 2>&1";
    return ParseCompactStreams(RunAndRead(command));
}

inline const StreamFacts* FindStream(const std::vector<StreamFacts>& streams,
                                     const std::string& type, int nth = 0) {
    for (const auto& stream : streams) {
        auto it = stream.find("codec_type");
        if (it != stream.end() && it->second == type && nth-- == 0)
            return &stream;
    }
    return nullptr;
}

inline std::string Fact(const StreamFacts* stream, const std::string& key) {
    if (!stream)
        return "<no stream>";
    auto it = stream->find(key);
    return it == stream->end() ? "<none>" : it->second;
}

// Interleaved signed 16-bit samples, a distinct tone per channel.
inline std::vector<int16_t> ToneBlock(int channels, int sampleRate, uint64_t firstSample,
                                      uint32_t count) {
    std::vector<int16_t> samples(size_t(count) * size_t(channels));
    for (uint32_t i = 0; i < count; ++i) {
        const double t = double(firstSample + i) / sampleRate;
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] =
                int16_t(8000.0 * std::sin(2.0 * M_PI * (220.0 * (c + 1)) * t));
    }
    return samples;
}

// A frame of four coloured quadrants: red top left, green top right, blue bottom left, white
// bottom right, in the byte order the layout names (B,G,R,A for BGRA; A,R,G,B for ARGB).
inline std::vector<uint8_t> QuadrantFrame(int width, int height, bool argb, bool bottomUp = false,
                                          int64_t rowBytes = 0) {
    if (rowBytes == 0)
        rowBytes = int64_t(width) * 4;
    std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            uint8_t r = 0, g = 0, b = 0;
            if (!right && !bottom)
                r = 255;
            else if (right && !bottom)
                g = 255;
            else if (!right && bottom)
                b = 255;
            else
                r = g = b = 255;
            uint8_t* p = pixels.data() + size_t(row) * size_t(rowBytes) + size_t(x) * 4;
            if (argb) {
                p[0] = 255, p[1] = r, p[2] = g, p[3] = b;
            } else {
                p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
            }
        }
    }
    return pixels;
}

} // namespace tvx::test::session

namespace tvx::test::session {

// The first frame of a file, decoded to RGB24 by ffmpeg.
inline std::vector<uint8_t> DecodeFirstFrameRgb(const fs::path& file) {
    const std::string bytes =
        RunAndRead(std::string(TVX_FFMPEG_PATH) + " -v error -i " + ShellQuoted(file.string()) +
                   " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
    if (at + 2 >= rgb.size())
        return {-1, -1, -1};
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

inline bool Near(Rgb a, Rgb b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The quadrant frame's four colours where they belong: red top left, green top right, blue
// bottom left, white bottom right.
inline void ExpectQuadrants(const fs::path& file, int width, int height) {
    const auto rgb = DecodeFirstFrameRgb(file);
    ASSERT_EQ(rgb.size(), size_t(width) * size_t(height) * 3) << file;
    const int x0 = width / 4, x1 = width * 3 / 4, y0 = height / 4, y1 = height * 3 / 4;
    const Rgb topLeft = PixelAt(rgb, width, x0, y0), topRight = PixelAt(rgb, width, x1, y0),
              bottomLeft = PixelAt(rgb, width, x0, y1), bottomRight = PixelAt(rgb, width, x1, y1);
    EXPECT_TRUE(Near(topLeft, {255, 0, 0})) << topLeft.r << "," << topLeft.g << "," << topLeft.b;
    EXPECT_TRUE(Near(topRight, {0, 255, 0}))
        << topRight.r << "," << topRight.g << "," << topRight.b;
    EXPECT_TRUE(Near(bottomLeft, {0, 0, 255}))
        << bottomLeft.r << "," << bottomLeft.g << "," << bottomLeft.b;
    EXPECT_TRUE(Near(bottomRight, {255, 255, 255}))
        << bottomRight.r << "," << bottomRight.g << "," << bottomRight.b;
}

} // namespace tvx::test::session

namespace tvx::test::session {

// This test's encoder processes, found by a path on their command line; with kill, they die as a
// crash would make them. Only the children this process started are killed: the stand-in, or the
// ffmpeg it turned into. The stand-in's own child, the watcher it forks to follow its host, carries
// the same command line; killing it would stop nothing, and a scan that caught it while the
// encoder was between the stand-in and ffmpeg (an empty command line during exec) would let the
// render finish whole. One scan can miss a child caught in that exec.
inline int ScanEncodersWriting(const std::string& path, bool kill) {
    const long self = static_cast<long>(getpid());
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string commandLine = ReadFile(entry.path() / "cmdline");
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        // Before it turns into ffmpeg, the child is still the stand-in.
        const bool encoder = commandLine.find("ffmpeg") != std::string::npos ||
                             commandLine.find("ffvantor") != std::string::npos;
        if (!encoder || commandLine.find(path) == std::string::npos)
            continue;
        if (kill) {
            const auto stat = ReadProcessStat(pid);
            if (!stat || stat->parent != self)
                continue;
        }
        // A zombie still has a /proc entry but no command line: it is gone for this purpose.
        ++found;
        if (kill)
            ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    }
    return found;
}

// Scans until an encoder shows up (or five seconds have passed, on a loaded machine) when one is
// expected.
inline int EncodersWriting(const std::string& path, bool kill, bool expectOne = true) {
    int found = ScanEncodersWriting(path, kill);
    for (int i = 0; expectOne && found == 0 && i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = ScanEncodersWriting(path, kill);
    }
    return found;
}

// Scans until no encoder writes the path any more (or ten seconds have passed, on a loaded
// machine). The session reaps its own children; ffmpeg, the stand-in's child, is killed with their
// group and vanishes a moment later, once the kernel has taken it down.
inline int EncodersLeftWriting(const std::string& path) {
    int found = ScanEncodersWriting(path, false);
    for (int i = 0; found > 0 && i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = ScanEncodersWriting(path, false);
    }
    return found;
}

} // namespace tvx::test::session
