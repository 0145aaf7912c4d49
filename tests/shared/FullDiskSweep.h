#pragma once
// One render repeated on a real small disk at several amounts of free space, from too little for
// anything to all the render needs: wherever the disk fills (the sound, the video, the mux, the
// very end of a file), the render either succeeds with a complete movie or fails saying why, and
// never leaves an unfinished file under the output's name; what it keeps is complete.

#include "tests/shared/RenderedFiles.h"
#include "tests/shared/SmallDisk.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

struct DiskRender {
    std::optional<int> exitCode;
    std::string errors;
};

struct FullDiskCase {
    int frames = 0;
    bool sound = false;
    // What the render writes before its output, so that the amounts of free space tried reach
    // past it into the output: a sound file of this many bytes, and, for a render muxed at its
    // end, a video and a sound file that together are about as large as the output.
    std::uint64_t soundFileBytes = 0;
    bool muxed = false;
};

// How one render ended on a disk with `freeBytes` free.
struct DiskOutcome {
    std::uint64_t freeBytes = 0;
    bool succeeded = false;
    // It failed because an encoder could not finish a file it said it ended.
    bool unfinishedFile = false;
};

inline bool IsLogName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0;
}

// Checks one render's leftovers on the disk; `output` is the output's file name.
inline DiskOutcome CheckDiskRender(const SmallDisk& disk, const std::string& output,
                                   const FullDiskCase& c, const DiskRender& run,
                                   std::uint64_t freeBytes, const ScratchFolder& scratch) {
    DiskOutcome outcome;
    outcome.freeBytes = freeBytes;
    const std::string where = "with " + std::to_string(freeBytes) + " bytes free";
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(disk.Folder())) {
        const std::string name = entry.path().filename().string();
        if (name != SmallDisk::kFillerName && name != output && !IsLogName(name)) {
            others.push_back(name);
        }
    }
    if (run.exitCode == 0) {
        outcome.succeeded = true;
        const auto streams = Probe(disk / output, scratch);
        const auto video = StreamsOfType(streams, "video");
        EXPECT_EQ(video.size(), 1u) << where << ": the output is no movie\n" << run.errors;
        if (video.size() == 1) {
            EXPECT_EQ(video[0].at("nb_frames"), std::to_string(c.frames)) << where;
        }
        EXPECT_EQ(StreamsOfType(streams, "audio").size(), c.sound ? 1u : 0u) << where;
        EXPECT_TRUE(others.empty()) << where << ": a successful render left " << others.front();
        return outcome;
    }
    EXPECT_TRUE(run.exitCode.has_value()) << where << ": the host did not end\n" << run.errors;
    EXPECT_NE(run.errors.find("No space left on device"), std::string::npos)
        << where << ": the failure does not say why\n"
        << run.errors;
    EXPECT_FALSE(fs::exists(disk / output))
        << where << ": a failed render left a file under the output's name\n"
        << run.errors;
    // What a failed render keeps (the temporaries of a mux that could not finish) is complete,
    // and the user is told where it is.
    for (const std::string& kept : others) {
        EXPECT_NE(run.errors.find(kept), std::string::npos)
            << where << ": " << kept << " is left without a word\n"
            << run.errors;
        const auto streams = Probe(disk / kept, scratch);
        EXPECT_FALSE(streams.empty()) << where << ": " << kept << " is kept unreadable";
        for (const auto& video : StreamsOfType(streams, "video")) {
            EXPECT_EQ(video.at("nb_frames"), std::to_string(c.frames)) << where << ": " << kept;
        }
    }
    outcome.unfinishedFile =
        run.errors.find("did not finish writing its file") != std::string::npos ||
        run.errors.find("is not complete") != std::string::npos;
    return outcome;
}

// Renders once with all the room the render needs, to learn the output's size, then at amounts
// of free space from a quarter of the output to three times its size, past what the render
// writes before it.
inline void SweepFreeSpace(const FullDiskCase& c, const std::string& output,
                           const ScratchFolder& scratch,
                           const std::function<DiskRender(const std::string& outputPath)>& render) {
    constexpr std::uint64_t kDiskBytes = 16ull << 20;
    SmallDisk disk(scratch.Path() / "disk", kDiskBytes);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "a small disk cannot be mounted here (" << disk.MountError()
                     << "): the suites run as root";
    }
    ASSERT_TRUE(disk.LeaveFree(kDiskBytes));
    const DiskRender roomy = render(disk / output);
    const DiskOutcome whole = CheckDiskRender(disk, output, c, roomy, disk.FreeBytes(), scratch);
    ASSERT_TRUE(whole.succeeded) << "with all the room it needs\n" << roomy.errors;
    const std::uint64_t outputBytes = fs::file_size(disk / output);

    const std::uint64_t beforeOutput = c.soundFileBytes + (c.muxed ? outputBytes : 0);
    std::vector<DiskOutcome> outcomes;
    for (const std::uint64_t eighths : {2, 4, 6, 8, 10, 14, 24}) {
        const std::uint64_t freeBytes = beforeOutput + outputBytes * eighths / 8;
        ASSERT_TRUE(disk.LeaveFree(freeBytes)) << freeBytes;
        outcomes.push_back(
            CheckDiskRender(disk, output, c, render(disk / output), freeBytes, scratch));
    }
    // The sweep reached the end of a file: some render failed there rather than earlier.
    bool endReached = false;
    for (const DiskOutcome& o : outcomes) {
        endReached = endReached || o.unfinishedFile;
    }
    EXPECT_TRUE(endReached) << "no amount of free space ended at the end of a file";
    EXPECT_FALSE(outcomes.front().succeeded) << "a quarter of the output's size was enough";
    EXPECT_TRUE(outcomes.back().succeeded) << "three times the output's size was not enough";
}

} // namespace tvx::test
