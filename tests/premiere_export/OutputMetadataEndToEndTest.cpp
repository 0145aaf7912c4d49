// The metadata stock ffmpeg cannot write, end to end: tvx-ppro-host exports through the plug-in
// and the real encoder, and the file carries the spherical video, spatial audio and alpha boxes
// the settings ask for, once each.

#include "tests/shared/BoxList.h"
#include "tests/shared/EndToEnd.h"

namespace tvx::test::exporter {
namespace {

class OutputMetadataTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }

    // Exports and returns the file's path; the run must succeed and leave only the file.
    std::string Export(const std::string& name, std::vector<std::string> args) {
        const std::vector<std::string> common = {
            "--out", scratch / name, "--width", "64",       "--height",
            "32",    "--fps",        "24",      "--frames", "6"};
        args.insert(args.begin(), common.begin(), common.end());
        const auto run = RunHost(args);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(scratch.Names(), std::set<std::string>{name});
        return scratch / name;
    }

    std::string ProbeErrors(const std::string& file) {
        return test::RunProgram({TVX_FFPROBE_PATH, "-v", "warning", "-show_streams", "-o",
                                 scratch / "probe.txt", file})
            .errors;
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_F(OutputMetadataTest, AmbisonicSoundWithoutVrGetsSpatialAudioOnly) {
    const std::string file = Export(
        "ambisonic.mov", {"--codec", "7", "--audio", "4", "--param", "ADBEAudioNumChannels=4"});
    const BoxLister boxes = ListBoxes(file);
    const auto spatial = boxes.OfType("SA3D");
    ASSERT_EQ(spatial.size(), 1u);
    // Four channels, W Y X Z in the file: components 2 and 3 swap places.
    EXPECT_EQ(BigEndian32(spatial[0].payload, 8), 4u);
    EXPECT_EQ(spatial[0].payload.substr(12), std::string("\0\0\0\0\0\0\0\1\0\0\0\3\0\0\0\2", 16));
    EXPECT_TRUE(boxes.OfType("sv3d").empty());
    EXPECT_TRUE(boxes.OfType("st3d").empty());
    EXPECT_TRUE(boxes.OfType("uuid").empty());
    EXPECT_NE(ProbeErrors(file).find("Ambisonic channel reordering is not supported"),
              std::string::npos);
}

TEST_F(OutputMetadataTest, Vr180TopBottomStreamingMp4KeepsItsMovieBoxInFront) {
    const std::string file =
        Export("vr180.mp4", {"--codec", "3", "--container", "mp4", "--audio", "2", "--set",
                             "vrMode=8", "--set", "streaming=1"});
    const BoxLister boxes = ListBoxes(file);
    EXPECT_EQ(boxes.OfType("sv3d").size(), 1u);
    ASSERT_EQ(boxes.OfType("st3d").size(), 1u);
    EXPECT_EQ(boxes.OfType("st3d")[0].payload.back(), '\x01'); // top-bottom
    EXPECT_TRUE(boxes.OfType("uuid").empty());
    EXPECT_TRUE(boxes.OfType("SA3D").empty());
    // Where spherical-video readers look for them, as ffmpeg places them: behind the codec's
    // own boxes, in front of the optional bit-rate box.
    std::vector<std::string> entry;
    for (const auto& box : boxes.boxes) {
        if (box.path == "moov/trak/mdia/minf/stbl/stsd/hvc1/" + box.type)
            entry.push_back(box.type);
    }
    EXPECT_EQ(entry, (std::vector<std::string>{"hvcC", "fiel", "colr", "st3d", "sv3d", "btrt"}));
    std::vector<std::string> topLevel;
    for (const auto& box : boxes.boxes) {
        if (box.path == box.type && (box.type == "moov" || box.type == "mdat"))
            topLevel.push_back(box.type);
    }
    EXPECT_EQ(topLevel, (std::vector<std::string>{"moov", "mdat"}));
    // Every frame is still found.
    const auto video = StreamsOfType(Probe(file, scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "6");
}

TEST_F(OutputMetadataTest, ProRes4444WithAlphaCarriesTheAlphaTag) {
    // The exporter's parameters leave straight alpha on a black matte.
    const std::string file = Export(
        "alpha.mov", {"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1", "--audio", "0"});
    const std::string report = scratch / "tags.txt";
    test::RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-show_entries", "format_tags=adobe_alpha",
                      "-of", "csv=p=0", "-o", report, file});
    EXPECT_EQ(ReadFile(report), "straight:0x000000\n");
    EXPECT_EQ(ListBoxes(file).OfType("keys").size(), 1u);
}

} // namespace
} // namespace tvx::test::exporter
