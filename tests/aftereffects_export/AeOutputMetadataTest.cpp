// The metadata stock ffmpeg cannot write, from After Effects' side: tvx-ae-host renders through
// the output module and the real encoder, whose video line writes a temporary that the mux line
// copies with the sound (or that is renamed to the output when no sound came); either way the
// file carries the spherical video and alpha boxes once each.

#include "AeExport.h"
#include "tests/shared/BoxList.h"
#include "tests/shared/FfprobeReadings.h"

namespace tvx::test::output_module {
namespace {

constexpr int kWidth = 64, kHeight = 32, kFrames = 6;

class AeOutputMetadata : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }

    // Renders and returns the file's path; the render must succeed and leave only the file.
    std::string Render(const std::string& name, const std::vector<std::string>& settings) {
        std::vector<std::string> args = {"render",  "--out",    scratch / name,
                                         "--width", "64",       "--height",
                                         "32",      "--frames", std::to_string(kFrames)};
        args.insert(args.end(), settings.begin(), settings.end());
        const HostRun run = RunAeHost(args, scratch);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(scratch.Names(), std::set<std::string>{name}) << "a temporary was left";
        return scratch / name;
    }

    // The top-level movie and media boxes in their order.
    static std::vector<std::string> MovieAndMedia(const BoxLister& boxes) {
        std::vector<std::string> order;
        for (const auto& box : boxes.boxes) {
            if (box.path == box.type && (box.type == "moov" || box.type == "mdat"))
                order.push_back(box.type);
        }
        return order;
    }

    // VR180 top-bottom: one set of version 2 boxes, and what ffprobe reads from them.
    void ExpectVr180TopBottom(const std::string& file, const BoxLister& boxes) {
        EXPECT_FALSE(boxes.broken);
        EXPECT_EQ(boxes.OfType("sv3d").size(), 1u);
        ASSERT_EQ(boxes.OfType("st3d").size(), 1u);
        EXPECT_EQ(boxes.OfType("st3d")[0].payload.back(), '\x01'); // stereo mode: top-bottom
        EXPECT_TRUE(boxes.OfType("uuid").empty());
        const auto side = SideData(file);
        ASSERT_TRUE(side.count("Spherical Mapping"));
        const auto& mapping = side.at("Spherical Mapping");
        EXPECT_EQ(mapping.at("projection"), "tiled equirectangular");
        // Half the sphere: what is cut away left and right adds up to the picture's width.
        EXPECT_EQ(std::stoi(mapping.at("bound_left")) + std::stoi(mapping.at("bound_right")),
                  kWidth);
        ASSERT_TRUE(side.count("Stereo 3D"));
        EXPECT_EQ(side.at("Stereo 3D").at("type"), "top and bottom");
        const auto video = StreamsOfType(test::Probe(file, scratch), "video");
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0].at("nb_frames"), std::to_string(kFrames));
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_F(AeOutputMetadata, Vr180TopBottomStreamingWithSoundIsMuxedWithOneSetInFront) {
    const std::string file = Render("vr180.mp4", {"--container", "mp4", "--codec", "3", "--set",
                                                  "vrMode=8", "--set", "streaming=1"});
    const BoxLister boxes = ListBoxes(file);
    ExpectVr180TopBottom(file, boxes);
    EXPECT_EQ(MovieAndMedia(boxes), (std::vector<std::string>{"moov", "mdat"}));
    EXPECT_EQ(StreamsOfType(test::Probe(file, scratch), "audio").size(), 1u);
}

TEST_F(AeOutputMetadata, Vr180TopBottomWithoutSoundIsTheRenamedVideoFile) {
    const std::string file =
        Render("vr180.mp4", {"--container", "mp4", "--codec", "3", "--set", "vrMode=8", "--set",
                             "streaming=1", "--sound", "none"});
    const BoxLister boxes = ListBoxes(file);
    ExpectVr180TopBottom(file, boxes);
    EXPECT_TRUE(StreamsOfType(test::Probe(file, scratch), "audio").empty());
}

TEST_F(AeOutputMetadata, ProRes4444PremultipliedOnWhiteCarriesTheAlphaTag) {
    const std::string file = Render("alpha.mov", {"--codec", "8", "--alpha", "premul:FFFFFF"});
    EXPECT_EQ(
        ProbeWith(file, {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"}).report,
        "premul:0xFFFFFF\n");
    EXPECT_EQ(ListBoxes(file).OfType("keys").size(), 1u);
}

} // namespace
} // namespace tvx::test::output_module
