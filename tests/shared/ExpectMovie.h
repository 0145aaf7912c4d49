#pragma once
// One check of a rendered movie against what the render should have made: the file is probed
// once, and each field that is given is compared, the failure naming the file and the field.

#include "tests/shared/RenderedFiles.h"
#include "tests/shared/SoundSync.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

// What a movie should hold; a field left empty is not checked.
struct MovieExpectation {
    std::optional<std::size_t> videoStreams = std::nullopt;
    std::optional<std::size_t> audioStreams = std::nullopt;
    std::optional<std::string> videoCodec = std::nullopt; // ffprobe's codec_name
    std::optional<std::string> profile = std::nullopt;
    std::optional<std::string> pixFmt = std::nullopt;
    std::optional<std::string> timecode = std::nullopt;    // the video stream's timecode tag
    std::optional<std::string> encoderMark = std::nullopt; // found in the encoder tag
    std::optional<int> width = std::nullopt;
    std::optional<int> height = std::nullopt;
    std::optional<int> frames = std::nullopt;          // the video stream's nb_frames
    std::optional<double> videoSeconds = std::nullopt; // the video stream's duration, exactly
    std::optional<int> decodedFrame = std::nullopt;    // decodes to width x height RGBA
    // Shows the test pattern, its own frame number in it.
    std::optional<int> patternFrame = std::nullopt;
    // Of every audio stream.
    std::optional<std::string> audioCodec = std::nullopt;
    std::optional<int> channels = std::nullopt;
    std::optional<int> sampleRate = std::nullopt;
};

// A case table's text as an expectation: "" (or none) leaves the field unchecked.
inline std::optional<std::string> IfGiven(const char* text) {
    return text && *text ? std::optional<std::string>(text) : std::nullopt;
}

inline void CheckMovie(const std::string& file, const MovieExpectation& expected,
                       const ScratchFolder& scratch, const std::vector<StreamFacts>& streams) {
    const auto video = StreamsOfType(streams, "video");
    const auto audio = StreamsOfType(streams, "audio");
    if (expected.videoStreams) {
        EXPECT_EQ(video.size(), *expected.videoStreams) << file << ": video streams";
    }
    if (expected.audioStreams) {
        EXPECT_EQ(audio.size(), *expected.audioStreams) << file << ": audio streams";
    }

    for (const StreamFacts& a : audio) {
        auto field = [&](const char* key) { return a.count(key) ? a.at(key) : std::string(); };
        if (expected.audioCodec) {
            EXPECT_EQ(field("codec_name"), *expected.audioCodec) << file << ": audio codec_name";
        }
        if (expected.channels) {
            EXPECT_EQ(field("channels"), std::to_string(*expected.channels))
                << file << ": audio channels";
        }
        if (expected.sampleRate) {
            EXPECT_EQ(field("sample_rate"), std::to_string(*expected.sampleRate))
                << file << ": audio sample_rate";
        }
    }

    const bool asksVideoFields = expected.videoCodec || expected.profile || expected.pixFmt ||
                                 expected.timecode || expected.encoderMark || expected.width ||
                                 expected.height || expected.frames;
    if (asksVideoFields) {
        ASSERT_FALSE(video.empty()) << file << ": no video stream to check";
        const StreamFacts& v = video.front();
        auto field = [&](const char* key) { return v.count(key) ? v.at(key) : std::string(); };
        if (expected.videoCodec) {
            EXPECT_EQ(field("codec_name"), *expected.videoCodec) << file << ": codec_name";
        }
        if (expected.profile) {
            EXPECT_EQ(field("profile"), *expected.profile) << file << ": profile";
        }
        if (expected.pixFmt) {
            EXPECT_EQ(field("pix_fmt"), *expected.pixFmt) << file << ": pix_fmt";
        }
        if (expected.timecode) {
            EXPECT_EQ(field("tag:timecode"), *expected.timecode) << file << ": timecode tag";
        }
        if (expected.encoderMark) {
            EXPECT_NE(field("tag:encoder").find(*expected.encoderMark), std::string::npos)
                << file << ": encoder tag \"" << field("tag:encoder") << "\"";
        }
        if (expected.width) {
            EXPECT_EQ(field("width"), std::to_string(*expected.width)) << file << ": width";
        }
        if (expected.height) {
            EXPECT_EQ(field("height"), std::to_string(*expected.height)) << file << ": height";
        }
        if (expected.frames) {
            EXPECT_EQ(field("nb_frames"), std::to_string(*expected.frames))
                << file << ": nb_frames";
        }
    }
    if (expected.videoSeconds) {
        EXPECT_DOUBLE_EQ(StreamDuration(file, "v"), *expected.videoSeconds)
            << file << ": video duration";
    }

    if (expected.decodedFrame || expected.patternFrame) {
        ASSERT_TRUE(expected.width && expected.height)
            << file << ": a decoded frame needs the expected width and height";
        const int w = *expected.width;
        const int h = *expected.height;
        const int n = expected.decodedFrame ? *expected.decodedFrame : *expected.patternFrame;
        const DecodedFrame frame = DecodeFrame(file, n, w, h, scratch);
        if (expected.decodedFrame) {
            EXPECT_EQ(frame.bytes.size(), std::size_t(w) * std::size_t(h) * 4)
                << file << ": frame " << n << " decoded size";
        }
        if (expected.patternFrame) {
            const DecodedFrame& shown =
                *expected.patternFrame == n
                    ? frame
                    : DecodeFrame(file, *expected.patternFrame, w, h, scratch);
            const PictureReading picture = ReadPicture(shown);
            EXPECT_EQ(std::string(picture.quadrant, 4), "rgby")
                << file << ": quadrants of frame " << *expected.patternFrame;
            EXPECT_EQ(picture.frameNumber, std::uint32_t(*expected.patternFrame))
                << file << ": frame number of frame " << *expected.patternFrame;
        }
    }
}

// Probes `file` once and checks every given field; what it probed, for the checks a test adds.
inline std::vector<StreamFacts> ExpectMovie(const std::string& file,
                                            const MovieExpectation& expected,
                                            const ScratchFolder& scratch) {
    const std::vector<StreamFacts> streams = Probe(file, scratch);
    CheckMovie(file, expected, scratch, streams);
    return streams;
}

} // namespace tvx::test
