// A render with streaming (fast start) on ends with one file whose movie box comes before its
// media, however the sound came: muxed with it, or never, when the video alone becomes the file.

#include "AeExport.h"
#include "tests/shared/BoxList.h"

namespace tvx::test::output_module {
namespace {

// One case per container and sound delivery: sound gives when the sound chunks come ("none",
// "before" or "after"), and soundInFile says whether the finished file must hold an audio stream,
// false only for the "none" cases.
struct StreamingCase {
    const char* name;
    const char* container;
    const char* sound; // when the sound chunks come
    bool soundInFile;
};

void PrintTo(const StreamingCase& c, std::ostream* os) {
    *os << c.name;
}

class AeStreamingTest : public ::testing::TestWithParam<StreamingCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// The top-level boxes of the file, in order.
std::vector<std::string> TopLevelBoxes(const std::string& file) {
    const test::BoxLister lister = test::ListBoxes(file);
    std::vector<std::string> types;
    for (const test::ListedBox& box : lister.boxes) {
        // Keeps a box only when its path is nothing but its own type, so boxes nested inside
        // another box, whose paths are longer, are left out and only the file's top level remains.
        if (box.path == box.type)
            types.push_back(box.type);
    }
    return types;
}

TEST_P(AeStreamingTest, MovieBoxComesBeforeTheMedia) {
    const StreamingCase& c = GetParam();
    const std::string name = std::string("stream.") + c.container;
    const HostRun run =
        RunAeHost({"render", "--out", scratch / name, "--container", c.container, "--codec", "1",
                   "--frames", "24", "--set", "streaming=1", "--sound", c.sound},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Only the output is left in the scratch folder, so no temporary video file survives, whether
    // or not sound was muxed in.
    EXPECT_EQ(scratch.Names(), std::set<std::string>{name});

    const std::vector<std::string> boxes = TopLevelBoxes(scratch / name);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    // Compares the positions in the top-level order: a list reading moov then mdat passes, one
    // reading mdat then moov fails, which is the layout streaming must avoid.
    EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin()) << "the movie box comes after the media";

    const auto streams = test::Probe(scratch / name, scratch);
    const auto video = test::StreamsOfType(streams, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "24");
    // Checks that the tag exists before reading it, so a missing tag fails here instead of at()
    // throwing.
    ASSERT_TRUE(video[0].count("tag:timecode"));
    EXPECT_EQ(video[0].at("tag:timecode"), "00:00:00:00");
    // The "before" and "after" deliveries must each leave exactly one audio stream; "none" must
    // leave none, the video alone having become the file.
    EXPECT_EQ(test::StreamsOfType(streams, "audio").size(), c.soundInFile ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(SoundDeliveries, AeStreamingTest,
                         ::testing::Values(StreamingCase{"NoSoundMov", "mov", "none", false},
                                           StreamingCase{"NoSoundMp4", "mp4", "none", false},
                                           StreamingCase{"SoundBeforeMov", "mov", "before", true},
                                           StreamingCase{"SoundAfterMp4", "mp4", "after", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
