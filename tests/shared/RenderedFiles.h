#pragma once
// What the end-to-end tests of both test hosts share: the rendered file read back with ffprobe
// and ffmpeg (streams, and the test pattern of a frame), beside it in a scratch folder.

#include "testhosts/common/SyntheticPattern.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"
#include "tests/shared/StreamFacts.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tvx::test {

namespace fs = std::filesystem;

inline std::vector<StreamFacts> Probe(const std::string& path, const ScratchFolder& scratch) {
    const std::string report = scratch / "probe.txt";
    RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", report, "-show_entries",
                "stream=codec_type,codec_name,profile,width,height,nb_frames,sample_rate,"
                "channels,sample_fmt,pix_fmt,codec_tag_string:stream_tags=timecode,encoder",
                "-of", "compact=p=0", path});
    std::vector<StreamFacts> streams = ParseCompactStreams(ReadFile(report));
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

// Where the test pattern is one colour at any size: each quadrant's centre, then the corner
// square's.
inline std::vector<std::pair<int, int>> FlatPatchCentres(const testhost::PatternGeometry& g) {
    std::vector<std::pair<int, int>> points;
    for (int q = 0; q < 4; ++q) {
        int x = 0, y = 0;
        g.QuadrantCentre(q, x, y);
        points.emplace_back(x, y);
    }
    points.emplace_back(g.corner.width / 2, g.corner.height / 2);
    return points;
}

// What a decoded frame shows: the dominant colour of each quadrant, the corner mark, the number.
struct PictureReading {
    char quadrant[4] = {'?', '?', '?', '?'}; // 'r', 'g', 'b' or 'y'
    bool cornerWhite = false;
    std::uint32_t frameNumber = 0;
    int alpha[4] = {-1, -1, -1, -1};
    int rgb[4][3] = {}; // the exact colour at each quadrant's centre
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

// One frame of a file decoded as RGBA.
struct DecodedFrame {
    int width = 0;
    int height = 0;
    std::string bytes;
    bool Ok() const { return bytes.size() >= std::size_t(width) * std::size_t(height) * 4; }
    const std::uint8_t* At(int x, int y) const {
        return reinterpret_cast<const std::uint8_t*>(bytes.data()) +
               4 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
    }
};

// `yuvMatrix` ("bt709", "bt601"), when given, is the matrix the file's YUV samples were made with:
// a file that does not say so is read as BT.601 otherwise.
inline DecodedFrame DecodeFrame(const std::string& path, int n, int width, int height,
                                const ScratchFolder& scratch, const std::string& yuvMatrix = {}) {
    const std::string raw = scratch / "frame.rgba";
    const std::string matrix =
        yuvMatrix.empty() ? std::string() : "scale=in_color_matrix=" + yuvMatrix + ",";
    RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", path, "-vf",
                matrix + "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                "rawvideo", "-pix_fmt", "rgba", raw});
    DecodedFrame frame{width, height, ReadFile(raw)};
    fs::remove(raw);
    return frame;
}

// The test pattern read back from a decoded frame.
inline PictureReading ReadPicture(const DecodedFrame& frame) {
    PictureReading reading;
    if (!frame.Ok()) {
        return reading;
    }
    const testhost::PatternGeometry g(frame.width, frame.height);
    for (int q = 0; q < 4; ++q) {
        int x = 0, y = 0;
        g.QuadrantCentre(q, x, y);
        const std::uint8_t* p = frame.At(x, y);
        reading.quadrant[q] = Dominant(p);
        reading.alpha[q] = p[3];
        for (int c = 0; c < 3; ++c) {
            reading.rgb[q][c] = p[c];
        }
    }
    const std::uint8_t* corner = frame.At(g.corner.width / 2, g.corner.height / 2);
    reading.cornerWhite = corner[0] > 200 && corner[1] > 200 && corner[2] > 200;
    for (int bit = 0; bit < testhost::PatternGeometry::kFrameBits; ++bit) {
        int x = 0, y = 0;
        g.BitCentre(bit, x, y);
        if (frame.At(x, y)[1] > 128) {
            reading.frameNumber |= 1u << bit;
        }
    }
    return reading;
}

// Decodes frame `n` of the output and reads the pattern back.
inline PictureReading ReadFrame(const std::string& path, int n, int width, int height,
                                const ScratchFolder& scratch) {
    return ReadPicture(DecodeFrame(path, n, width, height, scratch));
}

} // namespace tvx::test
