#pragma once
// The frame delays an animated GIF stores, read from its blocks as a player reads them: one
// delay (in hundredths of a second) per image, from the graphic control extension before it.

#include "tests/shared/FileContents.h"
#include "tests/shared/RenderedFiles.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

// The delay of every image in order; empty when the file is no GIF or ends before its trailer.
inline std::optional<std::vector<int>> GifFrameDelays(const std::string& path) {
    const std::string bytes = ReadFile(path);
    auto at = [&](std::size_t i) { return i < bytes.size() ? std::uint8_t(bytes[i]) : 0; };
    if (bytes.size() < 13 || bytes.compare(0, 4, "GIF8") != 0) {
        return std::nullopt;
    }
    // A colour table follows a flag byte whose top bit says so; its size is in the low bits.
    auto tableSize = [](std::uint8_t flags) {
        return (flags & 0x80) != 0 ? std::size_t(3) << ((flags & 0x07) + 1) : std::size_t(0);
    };
    // Data sub-blocks: a length byte, that many bytes, until a length of 0.
    auto skipSubBlocks = [&](std::size_t i) {
        while (i < bytes.size() && at(i) != 0) {
            i += 1 + at(i);
        }
        return i + 1;
    };
    std::size_t i = 13 + tableSize(at(10));
    std::vector<int> delays;
    int pendingDelay = 0;
    while (i < bytes.size()) {
        const std::uint8_t block = at(i);
        if (block == 0x3B) {
            return delays;
        }
        if (block == 0x21) {
            if (at(i + 1) == 0xF9 && at(i + 2) == 4) {
                pendingDelay = at(i + 4) | (at(i + 5) << 8);
            }
            i = skipSubBlocks(i + 2);
        } else if (block == 0x2C) {
            delays.push_back(pendingDelay);
            pendingDelay = 0;
            i += 10 + tableSize(at(i + 9));
            i = skipSubBlocks(i + 1); // the LZW code size, then the image data
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A GIF rendered at `rate` (frames a second) from `frames` frames plays at the render's speed as
// closely as GIF allows: no delay below the 2 hundredths players honour, the delays summing to
// the render's length within the last delay's rounding, every image one of every `keepEvery`
// frames, evenly (each shows its source frame number), and ffprobe, which reads delays as players
// do, finds the render's length.
inline void ExpectGifAtTheRendersSpeed(const std::string& gif, double rate, int frames,
                                       int keepEvery, int width, int height,
                                       const ScratchFolder& scratch) {
    const auto delays = GifFrameDelays(gif);
    ASSERT_TRUE(delays.has_value()) << gif << " is no whole GIF";
    const int kept = (frames + keepEvery - 1) / keepEvery;
    ASSERT_EQ(int(delays->size()), kept);
    const double trueLength = frames * 100.0 / rate;
    const double keptDelay = keepEvery * 100.0 / rate;
    int sum = 0;
    for (std::size_t k = 0; k < delays->size(); ++k) {
        const int delay = (*delays)[k];
        sum += delay;
        EXPECT_GE(delay, 2) << "image " << k;
        if (k + 1 < delays->size()) {
            EXPECT_LE(std::fabs(delay - keptDelay), 1.0) << "image " << k;
        }
    }
    EXPECT_LE(std::fabs(sum - trueLength), 2.0) << sum << " hundredths for " << trueLength;
    for (const int k : {0, kept / 2, kept - 1}) {
        EXPECT_EQ(ReadFrame(gif, k, width, height, scratch).frameNumber,
                  std::uint32_t(k * keepEvery))
            << "image " << k;
    }
    const std::string report = scratch / "gif-duration.txt";
    RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", report, "-show_entries", "format=duration",
                "-of", "default=nw=1:nk=1", gif});
    EXPECT_NEAR(std::stod("0" + ReadFile(report)), trueLength / 100.0, 0.021);
    fs::remove(report);
}

} // namespace tvx::test
