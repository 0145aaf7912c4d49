#pragma once

// Where a rendered file's sound starts against the picture: the test hosts' sine (channel c at
// SineFrequency(c), starting at phase 0 with the first frame) decoded from the file and matched
// against the known source. A lag of L means the file plays sample n of the source at n + L.

#include "testhosts/common/SyntheticPattern.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/RunProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

// A render whose sound is checked against its picture: its container and sound rate.
struct SyncCase {
    const char* name;
    const char* container;
    int rate;
};

inline void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.name;
}

// The first sound stream of `file`, decoded by ffmpeg as it plays (priming trimmed as the file
// says), interleaved 32-bit floats.
inline std::vector<float> DecodeSound(const std::filesystem::path& file) {
    const std::filesystem::path raw = file.string() + ".f32";
    RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", file.string(), "-map", "0:a:0", "-f",
                "f32le", raw.string()});
    const std::string bytes = ReadFile(raw);
    std::filesystem::remove(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The lag of `channel` against the source sine, to the sample. A sine repeats, so the search is
// in two steps: the onset (the first sample past half the amplitude, in the file and in the
// source) places it within a fraction of a period, then the cross-correlation over a stretch of
// the steady sound picks the exact lag near it. Nothing when the channel never sounds.
inline std::optional<long> SoundLag(const std::vector<float>& interleaved, int channels,
                                    int channel, double rate) {
    const double frequency = testhost::SyntheticAudio::SineFrequency(channel);
    const double amplitude = testhost::SyntheticAudio::kAmplitude;
    auto source = [&](long i) {
        return i < 0 ? 0.0 : amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
    };
    const long count = long(interleaved.size()) / channels;
    auto at = [&](long i) { return double(interleaved[size_t(i * channels + channel)]); };

    long fileOnset = -1;
    for (long i = 0; i < count && fileOnset < 0; ++i)
        if (std::fabs(at(i)) > amplitude / 2)
            fileOnset = i;
    long sourceOnset = 0;
    while (std::fabs(source(sourceOnset)) <= amplitude / 2)
        ++sourceOnset;
    if (fileOnset < 0)
        return std::nullopt;

    const long coarse = fileOnset - sourceOnset;
    const long halfPeriod = long(rate / frequency / 2);
    const long from = std::abs(coarse) + 2 * halfPeriod + 2048;
    const long to = std::min(count, from + long(rate / 10));
    std::optional<long> best;
    double bestScore = 0.0;
    for (long lag = coarse - halfPeriod; lag <= coarse + halfPeriod; ++lag) {
        double score = 0.0;
        for (long i = from; i < to; ++i)
            score += at(i) * source(i - lag);
        if (!best || score > bestScore) {
            best = lag;
            bestScore = score;
        }
    }
    return best;
}

// The duration ffprobe gives the first stream of `type` ("a" or "v") in seconds; -1 without one.
inline double StreamDuration(const std::filesystem::path& file, const std::string& type) {
    const std::filesystem::path report = file.string() + ".duration";
    RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", report.string(), "-select_streams",
                type + ":0", "-show_entries", "stream=duration", "-of",
                "default=noprint_wrappers=1:nokey=1", file.string()});
    std::ifstream in(report);
    double seconds = -1.0;
    in >> seconds;
    std::filesystem::remove(report);
    return seconds;
}

// The file's two-channel sound plays with its picture: each channel starts with the first frame to
// the sample, the picture lasts `videoSeconds`, and the sound ends within one AAC frame of it.
inline void ExpectSoundPlaysWithPicture(const std::filesystem::path& file, int rate,
                                        double videoSeconds) {
    const std::vector<float> sound = DecodeSound(file);
    for (int channel : {0, 1}) {
        const auto lag = SoundLag(sound, 2, channel, rate);
        ASSERT_TRUE(lag.has_value()) << file << ": channel " << channel << " is silent";
        EXPECT_LE(std::abs(*lag), 1)
            << file << ": channel " << channel << " is " << *lag << " samples late";
    }
    const double video = StreamDuration(file, "v");
    EXPECT_DOUBLE_EQ(video, videoSeconds) << file << ": video duration";
    EXPECT_NEAR(StreamDuration(file, "a"), video, 1024.0 / rate)
        << file << ": audio duration, one AAC frame at most";
}

} // namespace tvx::test
