// Renders whose point is one fact of the output: its time code, its sample aspect, the project
// link, where the file lands, several output modules at once, sound that never came.

#include "AeExport.h"

namespace tvx::test::output_module {
namespace {

// One stream entry of ffprobe, "" when absent.
std::string ProbeEntry(const std::string& file, const std::string& stream, const std::string& entry,
                       const ScratchFolder& scratch) {
    // ffprobe writes its answer into a scratch file through -o, and that file is removed straight
    // after reading, so tests that compare scratch.Names() see only the render's own files.
    const std::string report = scratch / "entry.txt";
    test::RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-o", report, "-select_streams", stream,
                      "-show_entries", entry, "-of", "default=noprint_wrappers=1:nokey=1", file});
    std::string text = test::ReadFile(report);
    fs::remove(report);
    // With nokey the writer prints just the value and a line end, so "10:11\n" comes back as
    // "10:11"; an entry ffprobe does not find leaves the report empty and the result "".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The XMP packet the file carries, "" when none.
std::string XmpPacket(const std::string& file, const ScratchFolder& scratch) {
    const std::string report = scratch / "xmp.txt";
    test::RunProgram({TVX_FFPROBE_PATH, "-v", "error", "-export_xmp", "1", "-o", report,
                      "-show_entries", "format_tags=xmp:stream_tags=xmp", "-of", "json", file});
    std::string text = test::ReadFile(report);
    fs::remove(report);
    // The JSON report is printed whether or not there is XMP, so only the "xmpmeta" element shows
    // that a packet is there; the whole JSON text is returned, quotes and all escaped as \".
    return text.find("xmpmeta") != std::string::npos ? text : std::string();
}

// SetUp clears TVX_FFMPEG, which other tests point at substitute encoders, so each render here
// runs the host's default encoder; Render only puts the "render" command in front of the given
// arguments.
class RenderFactsTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    HostRun Render(std::vector<std::string> args) {
        args.insert(args.begin(), "render");
        return RunAeHost(args, scratch);
    }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

struct TimecodeCase {
    const char* name;
    std::vector<std::string> args;
    const char* timecode;
};

void PrintTo(const TimecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class TimecodeTest : public ::testing::TestWithParam<TimecodeCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// The work area's start counts only when the render is the work area.
TEST_P(TimecodeTest, StartsAtTheCompsTimecode) {
    const TimecodeCase& c = GetParam();
    // A case's own arguments follow these shared ones. At 25 fps the work area "48+24" starts 48 =
    // 25 + 23 frames in, so from a comp start of 00:00:10:00 the first frame's timecode is
    // 00:00:11:23; asking 30 frames, more than the work area's 24, makes the render not the work
    // area, and the timecode stays at the comp's start.
    std::vector<std::string> args = {
        "render",  "--out", scratch / "tc.mov", "--codec", "7",       "--fps", "25",
        "--width", "160",   "--height",         "90",      "--audio", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const HostRun run = RunAeHost(args, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ProbeEntry(scratch / "tc.mov", "v:0", "stream_tags=timecode", scratch), c.timecode);
}

using Args = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Timecodes, TimecodeTest,
    ::testing::Values(
        TimecodeCase{"WorkAreaRendered",
                     Args{"--comp-start", "00:00:10:00", "--work-area", "48+24"}, "00:00:11:23"},
        TimecodeCase{"LongerThanTheWorkArea",
                     Args{"--comp-start", "00:00:10:00", "--work-area", "48+24", "--frames", "30"},
                     "00:00:10:00"},
        TimecodeCase{"NtscHour", Args{"--fps", "30000/1001", "--comp-start", "01:00:00:00"},
                     "01:00:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 176 × 144 picture rendered with --par 10/11 must read back as the sample aspect "10:11", in
// the colon form ffprobe prints.
TEST_F(RenderFactsTest, NonSquarePixelsCarryTheirSampleAspect) {
    const HostRun run = Render({"--out", scratch / "par.mov", "--codec", "7", "--par", "10/11",
                                "--width", "176", "--height", "144", "--frames", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ProbeEntry(scratch / "par.mov", "v:0", "stream=sample_aspect_ratio", scratch),
              "10:11");
}

TEST_F(RenderFactsTest, InterlacedOutputKeepsItsFieldOrder) {
    // ffprobe calls upper-field-first "tt" and lower-field-first "bb"; each field order gets its
    // own file so the two renders do not overwrite each other.
    for (const auto& [field, order] : {std::pair{"upper", "tt"}, std::pair{"lower", "bb"}}) {
        const std::string file = scratch / (std::string(field) + ".mov");
        const HostRun run =
            Render({"--out", file, "--codec", "1", "--field", field, "--frames", "4"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(ProbeEntry(file, "v:0", "stream=field_order", scratch), order) << field;
    }
}

// --module gives the same item a second output module as container:codec:path, here an MP4 with
// codec 1 beside the ProRes master.
TEST_F(RenderFactsTest, TwoOutputModulesOfOneItemRenderTogether) {
    const HostRun run = Render({"--out", scratch / "master.mov", "--codec", "7", "--module",
                                "mp4:1:" + (scratch / "web.mp4").string(), "--frames", "12"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"master.mov", "web.mp4"}));
    struct Expect {
        const char* file;
        const char* video;
        const char* audio;
    };
    for (const Expect& e :
         {Expect{"master.mov", "prores", "pcm_s16le"}, Expect{"web.mp4", "h264", "aac"}}) {
        const auto streams = test::Probe(scratch / e.file, scratch);
        const auto video = test::StreamsOfType(streams, "video");
        const auto audio = test::StreamsOfType(streams, "audio");
        ASSERT_EQ(video.size(), 1u) << e.file;
        ASSERT_EQ(audio.size(), 1u) << e.file;
        EXPECT_EQ(video[0].at("codec_name"), e.video);
        EXPECT_EQ(video[0].at("nb_frames"), "12");
        EXPECT_EQ(audio[0].at("codec_name"), e.audio);
        // Frames 0 and 11, the first and last of the 12, must read as "rgby" and carry their own
        // number in both files; 320 × 180 is the size these renders take when no --width or
        // --height is given.
        for (int n : {0, 11}) {
            const auto r = test::ReadFrame(scratch / e.file, n, 320, 180, scratch);
            EXPECT_EQ(std::string(r.quadrant, 4), "rgby") << e.file;
            EXPECT_EQ(r.frameNumber, std::uint32_t(n)) << e.file;
        }
    }
    EXPECT_EQ(SamplesDelivered(run, 1), SamplesDelivered(run, 2));
}

TEST_F(RenderFactsTest, SoundThatNeverComesLeavesTheVideoUnderTheOutputName) {
    // writeLog=1 makes the render leave an encode log beside the output, and that log is the only
    // place the lines below can be read.
    WriteConfig(scratch, "writeLog=1\n");
    const HostRun run =
        Render({"--out", scratch / "mute.mov", "--codec", "7", "--sound", "none", "--frames", "6"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"mute.mov", "mute.mov.log"}));
    const std::string log = test::ReadFile(scratch / "mute.mov.log");
    EXPECT_NE(log.find("Rendering done without audio content."), std::string::npos) << log;
    EXPECT_NE(log.find("renaming video file to final output name"), std::string::npos) << log;
    const auto streams = test::Probe(scratch / "mute.mov", scratch);
    EXPECT_EQ(test::StreamsOfType(streams, "video").size(), 1u);
    EXPECT_TRUE(test::StreamsOfType(streams, "audio").empty());
}

TEST_F(RenderFactsTest, ProjectLinkGoesIntoMovWhenAsked) {
    WriteConfig(scratch, "enableXmp=1\n");
    // The path holds a colon, an ampersand and a non-ASCII letter; the XMP must carry the
    // ampersand as &amp; and the rest unchanged.
    const std::string project = "/projects/a:b/Tom & Jerry ü.aep";
    const HostRun saved = Render({"--out", scratch / "linked.mov", "--codec", "7", "--project",
                                  project, "--comp-id", "42", "--frames", "4", "--audio", "0"});
    ASSERT_EQ(saved.exitCode, 0) << saved.errors;
    const std::string xmp = XmpPacket(scratch / "linked.mov", scratch);
    ASSERT_FALSE(xmp.empty()) << "no XMP packet";
    // The backslashes belong to JSON, since XmpPacket returns ffprobe's JSON report.
    EXPECT_NE(xmp.find("compositionID=\\\"42\\\""), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("/projects/a:b/Tom &amp; Jerry ü.aep"), std::string::npos) << xmp;

    // Without --project there is no project to link, and the file must carry no packet even though
    // enableXmp is on.
    const HostRun unsaved =
        Render({"--out", scratch / "unsaved.mov", "--codec", "7", "--frames", "4", "--audio", "0"});
    ASSERT_EQ(unsaved.exitCode, 0) << unsaved.errors;
    EXPECT_TRUE(XmpPacket(scratch / "unsaved.mov", scratch).empty());

    // An MP4 must get no packet even with a project given.
    const HostRun mp4 = Render({"--out", scratch / "linked.mp4", "--container", "mp4", "--codec",
                                "1", "--project", project, "--frames", "4", "--audio", "0"});
    ASSERT_EQ(mp4.exitCode, 0) << mp4.errors;
    EXPECT_TRUE(XmpPacket(scratch / "linked.mp4", scratch).empty());
}

TEST_F(RenderFactsTest, AwkwardFolderAndFileNamesAreKeptExactly) {
    // The colon in the folder and the accented, CJK and emoji characters in the file name must
    // reach the disk byte for byte, with nothing else left in that folder.
    const fs::path folder = scratch.Path() / "out:takes";
    fs::create_directories(folder);
    const std::string name = "Café 東京 🎬.mov";
    const HostRun run = Render(
        {"--out", (folder / name).string(), "--codec", "7", "--frames", "4", "--render-engine"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::set<std::string> inside;
    for (const auto& e : fs::directory_iterator(folder)) {
        inside.insert(e.path().filename().string());
    }
    EXPECT_EQ(inside, std::set<std::string>{name});
    // The headless render engine says so on the console, and renders all the same.
    EXPECT_NE(run.errors.find("console: \nTessavox launched without GUI !\n"), std::string::npos)
        << run.errors;
}

// The defaults reset every setting, but a module's container is its own.
TEST_F(RenderFactsTest, DefaultSettingsKeepTheModulesContainer) {
    // Neither render names a codec; both files must be written, and the MOV one must come out as
    // H.264.
    const HostRun mov = Render({"--out", scratch / "plain.mov", "--frames", "2"});
    ASSERT_EQ(mov.exitCode, 0) << mov.errors;
    const HostRun mp4 =
        Render({"--out", scratch / "plain.mp4", "--container", "mp4", "--frames", "2"});
    ASSERT_EQ(mp4.exitCode, 0) << mp4.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"plain.mov", "plain.mp4"}));
    EXPECT_EQ(ProbeEntry(scratch / "plain.mov", "v:0", "stream=codec_name", scratch), "h264");
}

TEST_F(RenderFactsTest, InteractiveRenderWritesNothingToTheConsole) {
    // Without --render-engine no line tagged "console:" may appear in the error output.
    const HostRun run = Render({"--out", scratch / "ui.mov", "--codec", "7", "--frames", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("console:"), std::string::npos) << run.errors;
}

} // namespace
} // namespace tvx::test::output_module
