// What a real host does that a kind one would not: frames handed over with a repeat count, its own
// alpha settings applied to what it renders, a VR sequence, a frame it cannot measure, an output
// named without a folder. Each through the real plug-in and encoder, read back from the file.

#include "tests/shared/EndToEnd.h"

#include <cstdlib>
#include <unistd.h>

namespace tvx::test::exporter {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The frame number every frame of the file shows, decoded in one pass.
std::vector<std::uint32_t> FrameNumbers(const std::string& path, const ScratchFolder& scratch) {
    const std::string raw = scratch / "frames.rgb";
    test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", path, "-f", "rawvideo",
                      "-pix_fmt", "rgb24", raw});
    const std::string bytes = ReadFile(raw);
    fs::remove(raw);
    const std::size_t frameSize = std::size_t(kWidth) * kHeight * 3;
    const pprohost::PatternGeometry g(kWidth, kHeight);
    std::vector<std::uint32_t> numbers;
    for (std::size_t start = 0; start + frameSize <= bytes.size(); start += frameSize) {
        std::uint32_t number = 0;
        for (int bit = 0; bit < pprohost::PatternGeometry::kFrameBits; ++bit) {
            int x = 0, y = 0;
            g.BitCentre(bit, x, y);
            if (std::uint8_t(bytes[start + 3 * (std::size_t(y) * kWidth + x) + 1]) > 128)
                number |= 1u << bit;
        }
        numbers.push_back(number);
    }
    return numbers;
}

class HostBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }

    test::ProgramResult Export(const std::string& name, const std::vector<std::string>& extra,
                               int frames = 2) {
        std::vector<std::string> args = {
            "--out",    scratch / name,          "--width",  std::to_string(kWidth),
            "--height", std::to_string(kHeight), "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunHost(args);
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

struct RepeatCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::uint32_t> numbers; // what each frame of the file shows
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatedFrameTest : public HostBehaviourTest,
                          public ::testing::WithParamInterface<RepeatCase> {};

// A frame handed over for several frames of the range is written that many times; a pause in the
// middle of it resumes at the first frame not written, a cancel there keeps what was written.
TEST_P(RepeatedFrameTest, FileHoldsEveryCopy) {
    const RepeatCase& c = GetParam();
    std::vector<std::string> args = {"--codec", "7", "--audio", "2", "--repeat", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = Export("repeat.mov", args, 10);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.errors;
    const auto video = StreamsOfType(Probe(scratch / "repeat.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), std::to_string(c.numbers.size()));
    EXPECT_EQ(FrameNumbers(scratch / "repeat.mov", scratch), c.numbers);
}

using Args = std::vector<std::string>;
using Numbers = std::vector<std::uint32_t>;

INSTANTIATE_TEST_SUITE_P(
    Repeats, RepeatedFrameTest,
    ::testing::Values(RepeatCase{"Whole", Args{}, 0, Numbers{0, 0, 0, 3, 3, 3, 6, 6, 6, 9}},
                      RepeatCase{"PausedInTheMiddle", Args{"--pause-at-frame", "4"}, 0,
                                 Numbers{0, 0, 0, 3, 4, 4, 4, 7, 7, 7}},
                      RepeatCase{"CancelledInTheMiddle", Args{"--cancel-at-frame", "5"}, 1,
                                 Numbers{0, 0, 0, 3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The host renders alpha premultiplied on its matte and inverted when its settings say so, and
// tells the exporter; the file holds those pixels and says how its alpha is to be read.
TEST_F(HostBehaviourTest, PremultipliedInvertedAlphaOnAColouredMatte) {
    WriteLogOn(scratch);
    const auto run = Export("alpha.mov", {"--codec", "8", "--alpha", "--param",
                                          "ADBEOvRenderAlpha=1", "--audio", "0", "--alpha-type",
                                          "1", "--matte-colour", "3366CC", "--alpha-invert", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadFile(scratch / "alpha.mov.log");
    EXPECT_NE(log.find("adobe_alpha=premul:0x3366CC"), std::string::npos) << log;

    const std::string raw = scratch / "frame.rgba";
    test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", scratch / "alpha.mov",
                      "-frames:v", "1", "-vf",
                      "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int",
                      "-f", "rawvideo", "-pix_fmt", "rgba", raw});
    const std::string bytes = ReadFile(raw);
    ASSERT_EQ(bytes.size(), std::size_t(kWidth) * kHeight * 4);
    const pprohost::PatternGeometry g(kWidth, kHeight);
    const pprohost::Rgba8 matte{0x33, 0x66, 0xCC, 255};
    for (int q = 0; q < 4; ++q) {
        int x = 0, y = 0;
        g.QuadrantCentre(q, x, y);
        const pprohost::Rgba8 drawn = pprohost::PatternGeometry::QuadrantColour(q, true);
        const pprohost::Rgba8 want = pprohost::SyntheticFrame::Rendered(drawn, true, matte, true);
        const auto* p =
            reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4 * (std::size_t(y) * kWidth + x);
        EXPECT_NEAR(p[3], 255 - drawn.a, 4) << "inverted alpha, quadrant " << q;
        EXPECT_NEAR(p[0], want.r, 4) << "quadrant " << q;
        EXPECT_NEAR(p[1], want.g, 4) << "quadrant " << q;
        EXPECT_NEAR(p[2], want.b, 4) << "quadrant " << q;
    }
}

struct VrCase {
    const char* name;
    const char* sequence; // --vr
    const char* expected; // in the encode log
    const char* absent;   // not in the encode log ("" for none)
};

void PrintTo(const VrCase& c, std::ostream* os) {
    *os << c.name;
}

class VrAutoTest : public HostBehaviourTest, public ::testing::WithParamInterface<VrCase> {};

// VR Auto takes the projection from the sequence: stereo layouts 0, 1 and 2 give mono,
// top-bottom and left-right; a sequence that is not 360 x 180, or not VR, says so in the log.
TEST_P(VrAutoTest, TakesTheLayoutFromTheSequence) {
    const VrCase& c = GetParam();
    WriteLogOn(scratch);
    const auto run =
        Export("vr.mov", {"--codec", "7", "--audio", "0", "--set", "vrMode=2", "--vr", c.sequence});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadFile(scratch / "vr.mov.log");
    EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    if (*c.absent) {
        EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, VrAutoTest,
    ::testing::Values(
        VrCase{"Mono", "1,0,360,180",
               "-vr_video projection=equirectangular:stereo_layout=mono:", "not compatible"},
        VrCase{"TopBottom", "1,1,360,180",
               "-vr_video projection=equirectangular:stereo_layout=top-bottom:", "not compatible"},
        VrCase{"LeftRight", "1,2,360,180",
               "-vr_video projection=equirectangular:stereo_layout=left-right:", "not compatible"},
        VrCase{"NotThreeSixty", "1,0,180,180",
               "Error, VR Mode unsuppported : Horizontal Captured View is not 360 or Vertical "
               "Captured View is not 180 !",
               "-vr_video"},
        VrCase{"FlatSequence", "0,0,0,0",
               "PPro / AME version not compatible with VR360 Auto ! No metadata will be written.",
               "-vr_video"}),
    [](const auto& info) { return std::string(info.param.name); });

// The notices of VR Auto are logged even when the launch failed (here: no usable frame rate).
TEST_F(HostBehaviourTest, VrAutoNoticeAfterAFailedLaunch) {
    const auto run =
        Export("vr.mov", {"--codec", "7", "--audio", "0", "--set", "vrMode=2", "--fps", "0"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("Launch export error"), std::string::npos) << run.errors;
    const std::string log = ReadFile(scratch / "config/Orvalen/Tessavox/LastLog.txt");
    EXPECT_NE(log.find("not compatible with VR360 Auto"), std::string::npos) << log;
}

// A host that cannot tell a frame's size is trusted to deliver the size it was asked for: the
// export goes on and the log says once that frames were not measured.
TEST_F(HostBehaviourTest, FrameSizeTheHostCannotTellIsNotAFailure) {
    WriteLogOn(scratch);
    const auto run =
        Export("bounds.mov", {"--codec", "7", "--audio", "0", "--refuse-frame-bounds"}, 4);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto video = StreamsOfType(Probe(scratch / "bounds.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "4");
    const std::string log = ReadFile(scratch / "bounds.mov.log");
    EXPECT_EQ(Count(log, "cannot tell the size of its frames"), 1u) << log;
}

// An output named without a folder lies in the current folder, with its log and reports.
TEST_F(HostBehaviourTest, BareOutputNameWritesBesideItselfInTheCurrentFolder) {
    WriteLogOn(scratch);
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path());
    const auto run = RunHost({"--out", "clip.mov", "--codec", "7", "--width", "160", "--height",
                              "90", "--frames", "2", "--audio", "2"});
    fs::current_path(previous);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"clip.mov", "clip.mov.log"}));
    const std::string log = ReadFile(scratch / "clip.mov.log");
    const std::string stem = (scratch.Path() / "clip").string();
    EXPECT_NE(log.find("-ffreport file=\"" + stem + "_0.log:level=48\""), std::string::npos) << log;
    EXPECT_NE(log.find("-ffreport file=\"" + stem + "_1.log:level=48\""), std::string::npos) << log;
}

} // namespace
} // namespace tvx::test::exporter
