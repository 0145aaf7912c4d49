// The metadata stock ffmpeg cannot write, through the real build/bin/ffvantor and ffmpeg with the
// session's own option texts, read back by ffprobe and by the tests' own box lister.

#include "SessionVrText.h"
#include "platform/ChildProcess.h"
#include "tests/shared/BoxList.h"
#include "tests/shared/FfprobeReadings.h"
#include "tests/shared/ProcessChecks.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tvx::test::BigEndian32;
using tvx::test::BoxLister;
using tvx::test::ListBoxes;
using tvx::test::PacketHashes;
using tvx::test::ProbeWith;
using tvx::test::ReadErrorsAndWait;
using tvx::test::ReadFile;
using tvx::test::RunProgram;
using tvx::test::ScratchFolder;
using tvx::test::SideData;
using tvx::test::encoder::VrOptions;
using Args = std::vector<std::string>;

// Runs the built ffvantor on short lavfi pictures and sine sound to write VR video, spatial audio
// and the adobe_alpha tag, then reads the results back through ffprobe side data and tags, the box
// lister, and packet hashes. Most checks encode a plain file and a tagged file from the same
// options, so differences in packets or top-level boxes can only come from the metadata. The
// failure tests point TVX_FFMPEG at the TVX_TEST_CHILD program, steered by TVX_CHILD_* variables.
// The Encoding fixture sets TVX_STOCK_FFMPEG and sends stop signals to ffvantor, its process group
// or ffmpeg. Fixtures unset their variables in TearDown.
const std::string kFfvantor = std::string(TVX_BIN_DIR) + "/ffvantor";
// The picture is 64 pixels wide, the width the VR180 bounds must add up to.
const Args kPicture = {"-f", "lavfi", "-i", "testsrc=size=64x32:rate=24:duration=0.25"};
// Four channels, the count that first-order ambisonics needs and that the SA3D box must state.
const Args kFourChannels = {
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.25", "-ac", "4"};

Args Join(std::initializer_list<Args> parts) {
    Args all;
    for (const Args& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// -y lets reruns overwrite, and -v error leaves standard error empty on a clean run, which VrVideo
// checks.
tvx::test::ProgramResult Ffvantor(const Args& args) {
    return RunProgram(Join({{kFfvantor, "-v", "error", "-y"}, args}));
}

// A box whose path equals its type has no parent, so it is top-level. free and wide boxes are
// skipped, so padding does not count when two files' layouts are compared.
std::vector<std::string> TopLevel(const BoxLister& boxes) {
    std::vector<std::string> types;
    for (const auto& box : boxes.boxes) {
        if (box.path == box.type && box.type != "free" && box.type != "wide")
            types.push_back(box.type);
    }
    return types;
}

// The packets of every stream ffmpeg reads from the file.
int Packets(const fs::path& file) {
    // Lines starting with '#' and empty lines are not counted; every other line of the hash
    // listing counts as one packet.
    std::istringstream lines(PacketHashes(file));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += !line.empty() && line[0] != '#';
    return count;
}

// --- VR video: every mode, both containers, with and without fast start ---

struct VrExpectation {
    const char* projection;
    const char* stereo; // "" for none
};

// Modes 3 to 5 are full-sphere and 6 to 8 are tiled. An empty stereo string means no Stereo 3D
// side data may appear.
const std::map<int, VrExpectation> kVrModes = {
    {3, {"equirectangular", ""}},
    {4, {"equirectangular", "side by side"}},
    {5, {"equirectangular", "top and bottom"}},
    {6, {"tiled equirectangular", ""}},
    {7, {"tiled equirectangular", "side by side"}},
    {8, {"tiled equirectangular", "top and bottom"}},
};

// The parameter is the VR mode, the container extension, and whether fast start is on.
class VrVideo : public testing::TestWithParam<std::tuple<int, std::string, bool>> {};

TEST_P(VrVideo, IsWhatFfprobeReadsAndTheMediaStaysTheSame) {
    const auto& [vrMode, container, faststart] = GetParam();
    ScratchFolder folder{"tvx-ffvantor"};
    const Args encode =
        Join({kPicture,
              kFourChannels,
              {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"},
              faststart ? Args{"-movflags", "+faststart"} : Args{}});
    const fs::path plain = folder / ("plain." + container);
    const fs::path vr = folder / ("vr." + container);
    // The plain file gets the same encode without VR options, as the baseline for packets and box
    // layout.
    ASSERT_EQ(Ffvantor(Join({encode, {plain.string()}})).exitCode, 0);
    const auto run = Ffvantor(Join({encode, VrOptions(vrMode), {vr.string()}}));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const VrExpectation& expected = kVrModes.at(vrMode);
    const auto side = SideData(vr);
    ASSERT_TRUE(side.count("Spherical Mapping")) << "mode " << vrMode;
    const auto& mapping = side.at("Spherical Mapping");
    EXPECT_EQ(mapping.at("projection"), expected.projection);
    if (vrMode >= 6) {
        // Half the sphere: what is cut away on each side adds up to the picture's own width.
        EXPECT_EQ(std::stoi(mapping.at("bound_left")) + std::stoi(mapping.at("bound_right")), 64);
        // Each bound must be over 16, a quarter of 64, so the sphere is not cut unevenly to one
        // side.
        EXPECT_GT(std::stoi(mapping.at("bound_left")), 16);
        EXPECT_GT(std::stoi(mapping.at("bound_right")), 16);
        EXPECT_EQ(mapping.at("bound_top"), "0");
        EXPECT_EQ(mapping.at("bound_bottom"), "0");
    }
    // Tests the first character, so only a non-empty stereo string expects Stereo 3D side data.
    if (*expected.stereo) {
        ASSERT_TRUE(side.count("Stereo 3D"));
        EXPECT_EQ(side.at("Stereo 3D").at("type"), expected.stereo);
    } else {
        EXPECT_FALSE(side.count("Stereo 3D"));
    }
    // Equal hashes show that writing the metadata left every audio and video packet as encoded.
    EXPECT_EQ(PacketHashes(vr), PacketHashes(plain));

    // VR360 as version 1 only, VR180 as version 2 only, and fast start kept.
    const BoxLister boxes = ListBoxes(vr.string());
    EXPECT_FALSE(boxes.broken);
    // Exactly one uuid box for modes 3 to 5 and none for 6 to 8. sv3d follows the opposite
    // pattern.
    EXPECT_EQ(boxes.OfType("uuid").size(), vrMode <= 5 ? 1u : 0u);
    EXPECT_EQ(boxes.OfType("sv3d").size(), vrMode <= 5 ? 0u : 1u);
    if (vrMode >= 6) {
        const auto bounds = boxes.OfType("equi");
        ASSERT_EQ(bounds.size(), 1u);
        EXPECT_EQ(BigEndian32(bounds[0].payload, 12), 0x40000000u); // a quarter on the left
        EXPECT_EQ(BigEndian32(bounds[0].payload, 16), 0x40000000u); // and on the right
    }
    // The same top-level order as the plain file, so a fast-start movie box stays in front of the
    // media data.
    EXPECT_EQ(TopLevel(boxes), TopLevel(ListBoxes(plain.string())));
    // The folder holds only the two outputs, so no temporary file from the metadata step is left
    // behind.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{plain.filename(), vr.filename()}));
}

// Range(3, 9) gives modes 3 to 8, which makes 6 × 2 × 2 = 24 cases, named like
// "Mode4_mp4_Faststart".
INSTANTIATE_TEST_SUITE_P(Modes, VrVideo,
                         testing::Combine(testing::Range(3, 9), testing::Values("mov", "mp4"),
                                          testing::Bool()),
                         [](const auto& info) {
                             return "Mode" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param) +
                                    (std::get<2>(info.param) ? "_Faststart" : "");
                         });

// --- Spatial audio ---

struct SpatialCase {
    const char* name;
    Args audio; // codec and rate
    const char* container;
    // Passed as the third argument of VrOptions and compared with the channel map read from SA3D.
    int ambisonicLayout; // 0: 0,1,2,3; 1: 0,1,3,2
    bool checkLayout;    // ffprobe reads the layout (the PCM decoders keep it)
};

void PrintTo(const SpatialCase& c, std::ostream* os) {
    *os << c.name;
}

class SpatialAudio : public testing::TestWithParam<SpatialCase> {};

TEST_P(SpatialAudio, IsOneBoxInTheSoundDescriptionWithTheMap) {
    const SpatialCase& c = GetParam();
    ScratchFolder folder{"tvx-ffvantor"};
    const Args encode = Join({kPicture,
                              kFourChannels,
                              {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"},
                              c.audio});
    const fs::path plain = folder / (std::string("plain.") + c.container);
    const fs::path spatial = folder / (std::string("spatial.") + c.container);
    ASSERT_EQ(Ffvantor(Join({encode, {plain.string()}})).exitCode, 0);
    // The test relies on these arguments giving audio options only. The next assert checks that
    // the first word is -vr_audio.
    const Args options = VrOptions(1, 4, c.ambisonicLayout);
    ASSERT_EQ(options.at(0), "-vr_audio");
    const auto run = Ffvantor(Join({encode, options, {spatial.string()}}));
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const BoxLister boxes = ListBoxes(spatial.string());
    const auto found = boxes.OfType("SA3D");
    ASSERT_EQ(found.size(), 1u);
    // The box must sit inside the sample description, not elsewhere in the track.
    EXPECT_NE(found[0].path.find("/stsd/"), std::string::npos) << found[0].path;
    const std::string& box = found[0].payload;
    // The payload is 28 bytes: version (1), type (1), order (4), channel ordering (1),
    // normalization (1), channel count (4), then four 4-byte map entries (16).
    ASSERT_EQ(box.size(), 28u);
    EXPECT_EQ(box[0], 0);               // version
    EXPECT_EQ(box[1], 0);               // periphonic
    EXPECT_EQ(BigEndian32(box, 2), 1u); // first order
    EXPECT_EQ(box[6], 0);               // ACN
    EXPECT_EQ(box[7], 0);               // SN3D
    EXPECT_EQ(BigEndian32(box, 8), 4u); // channels
    const std::vector<std::uint32_t> map = {BigEndian32(box, 12), BigEndian32(box, 16),
                                            BigEndian32(box, 20), BigEndian32(box, 24)};
    const std::vector<std::uint32_t> expected = c.ambisonicLayout == 0
                                                    ? std::vector<std::uint32_t>{0, 1, 2, 3}
                                                    : std::vector<std::uint32_t>{0, 1, 3, 2};
    EXPECT_EQ(map, expected);
    // No spherical video without the video option.
    EXPECT_TRUE(boxes.OfType("sv3d").empty());
    EXPECT_TRUE(boxes.OfType("st3d").empty());
    EXPECT_TRUE(boxes.OfType("uuid").empty());

    // At trace level, ffprobe's reader logs each box it parses, which shows that it found SA3D.
    EXPECT_NE(ProbeWith(spatial, {"-show_streams"}, "trace").errors.find("type:'SA3D'"),
              std::string::npos);
    if (c.checkLayout) {
        const auto layout = ProbeWith(
            spatial,
            {"-select_streams", "a:0", "-show_entries", "stream=channel_layout", "-of", "csv=p=0"},
            "warning");
        // With the identity map, ffprobe reports the layout as first-order ambisonic. With 0,1,3,2
        // it warns that it cannot reorder.
        if (c.ambisonicLayout == 0) {
            EXPECT_EQ(layout.report, "ambisonic 1\n");
        } else {
            EXPECT_NE(layout.errors.find("Ambisonic channel reordering is not supported"),
                      std::string::npos)
                << layout.errors;
        }
    }
    EXPECT_EQ(PacketHashes(spatial), PacketHashes(plain));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SpatialAudio,
    testing::Values(
        SpatialCase{"Pcm16Wyzx", {"-c:a", "pcm_s16le"}, "mov", 0, true},
        SpatialCase{"Pcm16Wyxz", {"-c:a", "pcm_s16le"}, "mov", 1, true},
        SpatialCase{"Pcm24SoundVersion1", {"-c:a", "pcm_s24le"}, "mov", 0, true},
        SpatialCase{"Pcm96kSoundVersion2", {"-c:a", "pcm_s16le", "-ar", "96000"}, "mov", 1, true},
        SpatialCase{"AacInMp4", {"-c:a", "aac"}, "mp4", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The alpha tag ---

const std::string kXmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF/>\n</x:xmpmeta>\n"
                         "<?xpacket end=\"w\"?>";

class AlphaTag : public testing::TestWithParam<bool> {};

TEST_P(AlphaTag, IsReadBackAndLeavesTheOtherMetadataInItsPlace) {
    ScratchFolder folder{"tvx-ffvantor"};
    const bool faststart = GetParam();
    // plain and tagged share the XMP, the timecode and the stream encoder tag, so the report
    // comparison covers all three.
    const Args encode = Join({kPicture,
                              {"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le",
                               "-timecode", "01:00:00:00", "-metadata", "xmp=" + kXmp,
                               "-metadata:s", "encoder=ProRes 4444, TVX 1.12.2"},
                              faststart ? Args{"-movflags", "+faststart"} : Args{}});
    const fs::path plain = folder / "plain.mov";
    const fs::path tagged = folder / "tagged.mov";
    ASSERT_EQ(Ffvantor(Join({encode, {plain.string()}})).exitCode, 0);
    const auto run =
        Ffvantor(Join({encode, {"-metadata", "adobe_alpha=premul:0xFFFFFF", tagged.string()}}));
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const Args tags = {"-export_xmp", "1", "-show_entries", "format_tags:stream_tags"};
    const std::string before = ProbeWith(plain, tags).report;
    const std::string after = ProbeWith(tagged, tags).report;
    // These asserts make sure the plain report really holds the tags, so the later equality means
    // they survived.
    ASSERT_NE(before.find("TAG:xmp=<?xpacket"), std::string::npos) << before;
    ASSERT_NE(before.find("TAG:timecode=01:00:00:00"), std::string::npos) << before;
    ASSERT_NE(before.find("TAG:encoder=ProRes 4444, TVX 1.12.2"), std::string::npos) << before;
    // The same report with one line more.
    const std::string line = "TAG:adobe_alpha=premul:0xFFFFFF\n";
    const size_t at = after.find(line);
    ASSERT_NE(at, std::string::npos) << after;
    // Erasing the one added line from a copy of the tagged report must give back the plain report
    // exactly, with no tag moved or changed.
    EXPECT_EQ(std::string(after).erase(at, line.size()), before);
    EXPECT_EQ(
        ProbeWith(tagged, {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"}).report,
        "premul:0xFFFFFF\n");
    EXPECT_EQ(PacketHashes(tagged), PacketHashes(plain));
    EXPECT_EQ(TopLevel(ListBoxes(tagged.string())), TopLevel(ListBoxes(plain.string())));
}

// Runs with and without fast start, naming the cases Faststart and MovieLast.
INSTANTIATE_TEST_SUITE_P(Layouts, AlphaTag, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Faststart" : "MovieLast");
});

// In mp4 the tag is skipped with a message while the run still exits 0. ffprobe prints an empty
// value, and no keys box is written.
TEST(AlphaTagInMp4, IsNotWrittenAndSaysSo) {
    ScratchFolder folder{"tvx-ffvantor"};
    const fs::path out = folder / "clip.mp4";
    const auto run = Ffvantor(Join({kPicture,
                                    {"-c:v", "libx264", "-preset", "ultrafast", "-metadata",
                                     "adobe_alpha=premul:0xFFFFFF", out.string()}}));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("written into .mov files only"), std::string::npos) << run.errors;
    EXPECT_EQ(ProbeWith(out, {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"}).report,
              "\n");
    EXPECT_TRUE(ListBoxes(out.string()).OfType("keys").empty());
}

// --- A temporary video file muxed again (After Effects): one set in the end ---

TEST(MuxOfATemporary, EndsWithOneSetOfEveryBox) {
    ScratchFolder folder{"tvx-ffvantor"};
    // The sound is encoded once and copied into both the mp4 and the mov mux.
    const fs::path sound = folder / "clip.m4a";
    ASSERT_EQ(Ffvantor({"-f", "lavfi", "-i", "sine=duration=0.25", "-c:a", "aac", sound.string()})
                  .exitCode,
              0);
    // Mode 8 is tiled top-and-bottom, so both sv3d and st3d are expected.
    const Args vr = VrOptions(8);
    for (const std::string container : {"mp4", "mov"}) {
        SCOPED_TRACE(container);
        const fs::path video = folder / ("clip." + container + ".video." + container);
        const fs::path out = folder / ("clip." + container);
        // The alpha tag and ProRes 4444 are used only in mov, which is where the tag can be
        // written.
        const Args alpha =
            container == "mov" ? Args{"-metadata", "adobe_alpha=premul:0xFFFFFF"} : Args{};
        const Args codec =
            container == "mp4"
                ? Args{"-c:v",      "libx265",      "-preset",
                       "ultrafast", "-x265-params", "log-level=error:pools=1:frame-threads=1"}
                : Args{"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le"};
        // The video line writes the temporary; the mux line copies it with the same options and
        // puts the movie box in front.
        auto run = Ffvantor(Join({kPicture, codec, alpha, vr, {video.string()}}));
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        run = Ffvantor(Join({{"-r", "24", "-i", video.string(), "-i", sound.string(), "-map",
                              "0:v:0", "-map", "1:a:0", "-c:v", "copy"},
                             alpha,
                             {"-movflags", "+faststart", "-c:a", "copy"},
                             vr,
                             {out.string()}}));
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        // The temporary and the final file must each hold one set of boxes, not a second set added
        // by the second run.
        for (const fs::path& file : {video, out}) {
            const BoxLister boxes = ListBoxes(file.string());
            EXPECT_EQ(boxes.OfType("sv3d").size(), 1u) << file;
            EXPECT_EQ(boxes.OfType("st3d").size(), 1u) << file;
            EXPECT_EQ(boxes.OfType("keys").size(), container == "mov" ? 1u : 0u) << file;
            EXPECT_EQ(SideData(file).at("Stereo 3D").at("type"), "top and bottom");
        }
        // The movie box is the second top-level box, right after the first one, because of
        // +faststart.
        EXPECT_EQ(TopLevel(ListBoxes(out.string()))[1], "moov");
        if (container == "mov") {
            EXPECT_EQ(ProbeWith(out, {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"})
                          .report,
                      "premul:0xFFFFFF\n");
        }
    }
}

// --- Failures ---

class StandInChild : public testing::Test {
protected:
    void SetUp() override {
        // ffvantor runs TVX_TEST_CHILD in place of ffmpeg. With TVX_CHILD_PRINT_ARGS set, the
        // child's arguments show on standard error as "arg:" lines, which the tests search.
        setenv("TVX_FFMPEG", TVX_TEST_CHILD, 1);
        setenv("TVX_CHILD_PRINT_ARGS", "1", 1);
    }
    void TearDown() override {
        // All five variables are unset so no test's setting reaches the next.
        for (const char* name : {"TVX_FFMPEG", "TVX_CHILD_PRINT_ARGS", "TVX_CHILD_EXIT",
                                 "TVX_CHILD_RAISE", "TVX_CHILD_AWAIT_SIGNAL"})
            unsetenv(name);
    }
    ScratchFolder folder{"tvx-ffvantor"};
};

TEST_F(StandInChild, AFailedFfmpegGivesItsStatusAndTheFileStaysUntouched) {
    // Exit 3 must come back as 3, and a child killed by signal 9 as 128 + 9 = 137.
    for (const auto& [variable, value, status] :
         {std::tuple{"TVX_CHILD_EXIT", "3", 3}, std::tuple{"TVX_CHILD_RAISE", "9", 128 + 9}}) {
        SCOPED_TRACE(variable);
        setenv(variable, value, 1);
        const fs::path out = folder / "out.mov";
        // The existing contents show afterwards that the failed run did not touch the file.
        std::ofstream(out) << "an earlier render";
        const auto run =
            RunProgram({kFfvantor, "-i", "-", "-vr_video",
                        "projection=equirectangular:stereo_layout=mono:v2=0:v1=1", out.string()});
        EXPECT_EQ(run.exitCode, status) << run.errors;
        // ffmpeg got the line without the VR option.
        EXPECT_NE(run.errors.find("arg:-i\narg:-\narg:" + out.string() + "\n"), std::string::npos)
            << run.errors;
        EXPECT_EQ(ReadFile(out.string()), "an earlier render");
        // Unset so the second pass has only its own failure variable.
        unsetenv(variable);
    }
}

TEST_F(StandInChild, AnOutputThatIsNoMovieFailsClearlyAndStaysUntouched) {
    const fs::path out = folder / "out.mov";
    std::ofstream(out) << "not a movie";
    // No input is given, so the child only prints its arguments. Adding spatial audio to the text
    // file must then fail with exit 1 and leave it as it was.
    const auto run =
        RunProgram({kFfvantor, "-vr_audio", "type=periphonic:channel_map=0,1,3,2", out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("ffvantor: error: cannot write the spatial audio metadata into '" +
                              out.string() + "'"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(ReadFile(out.string()), "not a movie");
}

TEST_F(StandInChild, ABadVrValueIsRefusedBeforeFfmpegStarts) {
    const fs::path out = folder / "out.mov";
    const auto run =
        RunProgram({kFfvantor, "-i", "-", "-vr_video",
                    "projection=equirectangular:stereo_layout=diagonal:v2=0:v1=1", out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.errors.find("ffvantor: error: -vr_video: stereo_layout=diagonal is not supported"),
        std::string::npos)
        << run.errors;
    // No "arg:" lines means the child never started.
    EXPECT_EQ(run.errors.find("arg:"), std::string::npos) << "ffmpeg ran: " << run.errors;
    EXPECT_FALSE(fs::exists(out));
}

// Reads the child's standard error until `text` shows, or it ends.
bool ReadUntil(tvx::ChildProcess& child, const std::string& text, std::string& seen) {
    char buffer[512];
    while (seen.find(text) == std::string::npos) {
        const ptrdiff_t n = child.ReadError(buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, size_t(n));
    }
    return true;
}

class StopsOnASupervisedLine : public StandInChild, public testing::WithParamInterface<int> {};

// ffmpeg runs with the stop signals blocked, and ffvantor answers a stop itself: the child is
// killed before it can finish its output, whatever it would have made of the signal.
TEST_P(StopsOnASupervisedLine, KillFfmpegAndEndTheStandInByTheSignal) {
    // The child prints "waiting" and waits for a signal.
    setenv("TVX_CHILD_AWAIT_SIGNAL", "1", 1);
    tvx::ChildProcess standIn;
    tvx::ChildProcess::StartStep step;
    ASSERT_TRUE(standIn.Start({kFfvantor, "-vr_audio", "type=periphonic:channel_map=0,1,2,3",
                               (folder / "out.mov").string()},
                              step));
    std::string seen;
    // Waits for "waiting" so the signal arrives while the child is running, not before it started.
    ASSERT_TRUE(ReadUntil(standIn, "waiting\n", seen)) << seen;
    // Only ffvantor gets the signal; the child must be ended by ffvantor, not by the signal.
    kill(standIn.Pid(), GetParam());
    ASSERT_TRUE(ReadErrorsAndWait(standIn, seen, std::chrono::seconds(60))) << seen;
    // An exit code of 128 + signal together with KilledBySignal shows that ffvantor ended by the
    // same signal.
    EXPECT_EQ(standIn.ExitCode(), 128 + GetParam()) << seen;
    EXPECT_TRUE(standIn.KilledBySignal()) << seen;
    EXPECT_NE(seen.find("ffvantor: stopped by signal " + std::to_string(GetParam()) +
                        "; ffmpeg was killed before it finished the output.\n"),
              std::string::npos)
        << seen;
    // "got signal" would mean the child received the stop itself.
    EXPECT_EQ(seen.find("got signal"), std::string::npos) << "ffmpeg took the stop: " << seen;
    EXPECT_FALSE(fs::exists(folder / "out.mov"));
}

// Any value other than the first three is named Quit; the suite passes only these four signals.
std::string SignalName(const testing::TestParamInfo<int>& info) {
    return info.param == SIGTERM  ? "Term"
           : info.param == SIGINT ? "Int"
           : info.param == SIGHUP ? "Hup"
                                  : "Quit";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopsOnASupervisedLine,
                         testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT), SignalName);

// The real ffmpeg, reading frames from us.
// Stock ffmpeg supervised by the stand-in: a ProRes line would have its raw frames encoded in
// ffvantor, so it is handed to stock ffmpeg as it is.
class Encoding : public testing::Test {
protected:
    void SetUp() override { setenv("TVX_STOCK_FFMPEG", "1", 1); }
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }

    // Writes three 64x32 RGBA frames (64 × 32 × 4 × 3 = 24576 bytes, all 0x40) but leaves standard
    // input open, so ffmpeg waits for more until a test calls CloseInput.
    bool Start() {
        tvx::ChildProcess::StartStep step;
        if (!standIn.Start({kFfvantor, "-v", "error", "-y", "-f", "rawvideo", "-framerate", "24",
                            "-video_size", "64x32", "-pixel_format", "rgba", "-i", "-", "-c:v",
                            "prores_ks", "-vr_video",
                            "projection=equirectangular:stereo_layout=mono:v2=0:v1=1",
                            out.string()},
                           step))
            return false;
        const std::string frames(64 * 32 * 4 * 3, '\x40');
        size_t written = 0;
        return standIn.WriteAll(frames.data(), frames.size(), written, std::chrono::seconds(60));
    }
    // The stand-in's ffmpeg, once it has started it. The stand-in has a second child, the
    // watcher that ends it with its host: the one that runs ffmpeg is looked for.
    pid_t Ffmpeg() { return tvx::test::ChildRunning(standIn.Pid(), "ffmpeg"); }
    // Whether the signal waits, blocked, in the process's queue.
    static bool Pending(pid_t pid, int signal) {
        // ShdPnd and SigPnd are hex masks of pending signals; signal n is bit n - 1. For SIGTERM
        // (15), that is bit 14, 0x4000. substr(7) skips the seven-character label.
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
                if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1)
                    return true;
            }
        }
        return false;
    }
    ScratchFolder folder{"tvx-ffvantor"};
    fs::path out = folder / "out.mov";
    tvx::ChildProcess standIn;
};

TEST_F(Encoding, KillingTheStandInLeavesNoFfmpegRunning) {
    ASSERT_TRUE(Start());
    const pid_t ffmpeg = Ffmpeg();
    ASSERT_GT(ffmpeg, 0);
    // The stand-in alone, not its process group: ffmpeg must go by itself.
    kill(standIn.Pid(), SIGKILL);
    ASSERT_TRUE(standIn.Wait(std::chrono::seconds(60)));
    EXPECT_TRUE(tvx::test::ProcessEnded(ffmpeg, std::chrono::seconds(30)))
        << "ffmpeg " << ffmpeg << " outlived the stand-in";
}

// The stop meets ffmpeg's end of input: ffmpeg either is killed before it finishes the file, or
// finishes it first. Either way it is the stop's answer, 128 + the signal, and the file is what the
// answer says, as on ffvantor's own encoding: not finished, or finished without the metadata.
TEST_F(Encoding, AStoppedEncodeGetsNoMetadata) {
    ASSERT_TRUE(Start());
    ASSERT_GT(Ffmpeg(), 0);
    // The signal and the end of input are sent together, so either may reach ffmpeg's finish
    // first.
    kill(standIn.Pid(), SIGTERM);
    standIn.CloseInput();
    std::string seen;
    ASSERT_TRUE(ReadErrorsAndWait(standIn, seen, std::chrono::seconds(60))) << seen;
    EXPECT_EQ(standIn.ExitCode(), 128 + SIGTERM) << seen;
    const bool killed = seen.find("ffvantor: stopped by signal 15; ffmpeg was killed before it "
                                  "finished the output.\n") != std::string::npos;
    const bool finished =
        seen.find("ffvantor: stopped by signal 15 before the VR video metadata went into '" +
                  out.string() + "'; the file stays as it was encoded.\n") != std::string::npos;
    // Exactly one of the two messages must appear.
    EXPECT_NE(killed, finished) << seen;
    const BoxLister boxes = ListBoxes(out.string());
    // A moov box exists only when ffmpeg finished, and no uuid box is ever written after a stop.
    EXPECT_EQ(boxes.OfType("moov").size(), finished ? 1u : 0u) << seen;
    EXPECT_TRUE(boxes.OfType("uuid").empty());
    if (finished) {
        EXPECT_EQ(Packets(out), 3) << "every frame";
    }
    // No process of ffvantor's group may be left.
    EXPECT_TRUE(tvx::test::GroupEnded(standIn.Pid(), std::chrono::seconds(30)));
}

enum class StopTarget { StandIn, Group };

struct EncodingStopCase {
    const char* name;
    StopTarget target;
    int signal;
};

void PrintTo(const EncodingStopCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodingStopped : public Encoding, public testing::WithParamInterface<EncodingStopCase> {};

// A stop while ffmpeg still has frames to come, sent to the stand-in alone or to its whole process
// group (Ctrl-C in a terminal): ffmpeg is killed before it finishes the file, which stays without
// a movie box, and the stand-in ends by the signal.
TEST_P(EncodingStopped, LeavesNoFinishedFile) {
    const EncodingStopCase& c = GetParam();
    ASSERT_TRUE(Start());
    ASSERT_GT(Ffmpeg(), 0);
    // Until ffmpeg has begun the file.
    for (int i = 0; i < 3000 && (!fs::exists(out) || fs::file_size(out) == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out));
    // A negative pid sends the signal to the whole process group, ffmpeg included.
    kill(c.target == StopTarget::Group ? -standIn.Pid() : standIn.Pid(), c.signal);
    std::string seen;
    ASSERT_TRUE(ReadErrorsAndWait(standIn, seen, std::chrono::seconds(60))) << seen;
    EXPECT_EQ(standIn.ExitCode(), 128 + c.signal) << seen;
    EXPECT_NE(seen.find("ffvantor: stopped by signal " + std::to_string(c.signal) +
                        "; ffmpeg was killed before it finished the output.\n"),
              std::string::npos)
        << seen;
    const BoxLister boxes = ListBoxes(out.string());
    EXPECT_TRUE(boxes.OfType("moov").empty()) << "ffmpeg finished the file";
    EXPECT_TRUE(boxes.OfType("uuid").empty());
    EXPECT_TRUE(tvx::test::GroupEnded(standIn.Pid(), std::chrono::seconds(30)))
        << "the stand-in left a process";
}

// Three signals go to ffvantor alone and two to the whole group.
INSTANTIATE_TEST_SUITE_P(
    Stops, EncodingStopped,
    testing::Values(EncodingStopCase{"StandInTerminated", StopTarget::StandIn, SIGTERM},
                    EncodingStopCase{"StandInInterrupted", StopTarget::StandIn, SIGINT},
                    EncodingStopCase{"StandInHungUp", StopTarget::StandIn, SIGHUP},
                    EncodingStopCase{"GroupInterrupted", StopTarget::Group, SIGINT},
                    EncodingStopCase{"GroupTerminated", StopTarget::Group, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop signal that reaches ffmpeg alone is not the stand-in's: ffmpeg neither ends on it nor
// finishes the file early, and the run ends with every frame and the metadata.
TEST_F(Encoding, AStopSentToFfmpegAloneChangesNothing) {
    ASSERT_TRUE(Start());
    const pid_t ffmpeg = Ffmpeg();
    ASSERT_GT(ffmpeg, 0);
    // Only ffmpeg is signalled; ffvantor must not see a stop.
    ASSERT_EQ(kill(ffmpeg, SIGTERM), 0);
    // Until ffmpeg has had the signal: its pending or its taken stops show in its status.
    for (int i = 0; i < 3000 && !Pending(ffmpeg, SIGTERM); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Pending(ffmpeg, SIGTERM)) << "ffmpeg took the signal";
    // Closing input lets ffmpeg end normally. The run must then exit 0 with the metadata written
    // and all three frames.
    standIn.CloseInput();
    std::string seen;
    ASSERT_TRUE(ReadErrorsAndWait(standIn, seen, std::chrono::seconds(60))) << seen;
    EXPECT_EQ(standIn.ExitCode(), 0) << seen;
    EXPECT_EQ(ListBoxes(out.string()).OfType("uuid").size(), 1u);
    EXPECT_EQ(Packets(out), 3);
}

} // namespace
