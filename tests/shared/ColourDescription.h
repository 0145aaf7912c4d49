#pragma once
// How a rendered file describes its colours, read the ways players read it: the first frame's
// description as the decoder reports it (for ProRes, from the frame header), the sample
// description's 'colr' box, and a frame decoded to RGB by a converter that takes the matrix the
// file names and otherwise assumes BT.601.

#include "tests/shared/BoxList.h"
#include "tests/shared/RenderedFiles.h"

#include <map>
#include <sstream>
#include <string>

namespace tvx::test {

// color_range, color_space, color_primaries and color_transfer of the first video frame.
inline std::map<std::string, std::string> FirstFrameColours(const std::string& path,
                                                            const ScratchFolder& scratch) {
    const std::string report = scratch / "frame-colours.txt";
    RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", report, "-select_streams", "v:0",
                "-read_intervals", "%+#1", "-show_entries",
                "frame=color_range,color_space,color_primaries,color_transfer", "-of",
                "default=noprint_wrappers=1", path});
    std::map<std::string, std::string> fields;
    std::istringstream lines(ReadFile(report));
    fs::remove(report);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

inline const std::map<std::string, std::string> kBt709VideoRange = {{"color_range", "tv"},
                                                                    {"color_space", "bt709"},
                                                                    {"color_primaries", "bt709"},
                                                                    {"color_transfer", "bt709"}};

// The payload of every 'colr' box in a video sample description.
inline std::vector<std::string> ColourBoxes(const std::string& path) {
    std::vector<std::string> payloads;
    for (const ListedBox& box : BoxLister(ReadFile(path)).OfType("colr")) {
        if (box.path.find("/stsd/") != std::string::npos)
            payloads.push_back(box.payload);
    }
    return payloads;
}

// 'nclc' with primaries, transfer and matrix 1: BT.709.
inline const std::string kBt709ColourBox = std::string("nclc\0\1\0\1\0\1", 10);

// The file says BT.709 video range in its first frame and its sample description, and its red
// quadrant (200, 40, 40) reads back as such through a converter that follows the file; read as
// BT.601 it would come out near (185, 23, 41).
inline void ExpectBt709VideoRange(const std::string& file, int width, int height,
                                  const ScratchFolder& scratch) {
    EXPECT_EQ(FirstFrameColours(file, scratch), kBt709VideoRange) << file << ": frame colours";
    EXPECT_EQ(ColourBoxes(file), std::vector<std::string>{kBt709ColourBox}) << file << ": colr box";
    const PictureReading picture = ReadFrame(file, 0, width, height, scratch);
    const int red[3] = {200, 40, 40};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(picture.rgb[0][c], red[c], 5) << file << ": red quadrant, channel " << c;
}

} // namespace tvx::test
