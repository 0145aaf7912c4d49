// Hap Q with alpha from Premiere Pro's side, end to end: the same export as Hap Q but for the
// codec tag, every frame decodable with its alpha, colours as close as ffmpeg's own Hap Q gets,
// sizes that are not a multiple of 4, and the failures a user can meet half-way.

#include "tests/shared/EndToEnd.h"
#include "tests/shared/FfprobeReadings.h"
#include "tests/shared/ProcessChecks.h"
#include "tests/shared/StockComparison.h"

#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace tvx::test::exporter {
namespace {

using Args = std::vector<std::string>;
using pprohost::PatternGeometry;

const Args kAlpha = {"--codec", "10", "--alpha", "--param", "ADBEOvRenderAlpha=1"};

Args ExportArgs(const std::string& out, int width, int height, int frames, const Args& more) {
    Args args = {"--out",      out,
                 "--width",    std::to_string(width),
                 "--height",   std::to_string(height),
                 "--frames",   std::to_string(frames),
                 "--fps",      "24",
                 "--audio",    "2",
                 "--timecode", "01:00:00:00"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The colours of a decoded first frame against the picture the host drew (with or without
// alpha), in dB.
double FirstFramePsnr(const test::DecodedFrame& frame, bool alpha) {
    if (!frame.Ok())
        return 0;
    const PatternGeometry geometry(frame.width, frame.height);
    double squares = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const testhost::Rgba8 want = geometry.PixelAt(x, y, 0, alpha);
            const std::uint8_t* got = frame.At(x, y);
            for (const auto& [a, b] :
                 {std::pair{got[0], want.r}, std::pair{got[1], want.g}, std::pair{got[2], want.b}})
                squares += (double(a) - b) * (double(a) - b);
        }
    }
    const double mse = squares / (3.0 * frame.width * frame.height);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Frames ffmpeg decodes to RGBA, one line of its frame checksums each; -1 when it fails.
int DecodableFrames(const std::string& file, const ScratchFolder& scratch) {
    const std::string sums = scratch / "frames.md5";
    const auto run =
        test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-xerror", "-y", "-i", file, "-map",
                          "0:v:0", "-pix_fmt", "rgba", "-f", "framemd5", sums});
    if (run.exitCode != 0)
        return -1;
    std::istringstream lines(ReadFile(sums));
    fs::remove(sums);
    int frames = 0;
    for (std::string line; std::getline(lines, line);)
        frames += !line.empty() && line[0] != '#';
    return frames;
}

struct HapCase {
    const char* name;
    Args settings;
};

void PrintTo(const HapCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaExport : public ::testing::TestWithParam<HapCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(HapQAlphaExport, IsTheHapQExportWithAlpha) {
    constexpr int kWidth = 1920, kHeight = 1080, kFrames = 48;
    const std::string plain = scratch / "plain.mov";
    const std::string alpha = scratch / "alpha.mov";
    Args plainSettings = {"--codec", "10"};
    plainSettings.insert(plainSettings.end(), GetParam().settings.begin(),
                         GetParam().settings.end());
    Args alphaSettings = kAlpha;
    alphaSettings.insert(alphaSettings.end(), GetParam().settings.begin(),
                         GetParam().settings.end());
    const auto plainRun = RunHost(ExportArgs(plain, kWidth, kHeight, kFrames, plainSettings));
    ASSERT_EQ(plainRun.exitCode, 0) << plainRun.errors;
    const auto alphaRun = RunHost(ExportArgs(alpha, kWidth, kHeight, kFrames, alphaSettings));
    ASSERT_EQ(alphaRun.exitCode, 0) << alphaRun.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"alpha.mov", "plain.mov"}));

    const auto plainStreams = Probe(plain, scratch);
    const auto alphaStreams = Probe(alpha, scratch);
    const auto video = StreamsOfType(alphaStreams, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("codec_name"), "hap");
    EXPECT_EQ(video[0].at("codec_tag_string"), "HapM");
    EXPECT_EQ(video[0].at("nb_frames"), std::to_string(kFrames));
    EXPECT_EQ(video[0].at("tag:timecode"), "01:00:00:00");
    const auto plainVideo = StreamsOfType(plainStreams, "video");
    ASSERT_EQ(plainVideo.size(), 1u);
    EXPECT_EQ(plainVideo[0].at("codec_tag_string"), "HapY");
    // The last frame lasts as long as the others, also when frames are large (3 MB uncompressed).
    auto plainFields = test::ProbeEverything(plain, scratch);
    auto alphaFields = test::ProbeEverything(alpha, scratch);
    EXPECT_EQ(alphaFields["streams.stream.0.duration"], "\"2.000000\"");
    EXPECT_EQ(alphaFields["streams.stream.0.duration_ts"],
              plainFields["streams.stream.0.duration_ts"]);
    // The encoder tag reads as for other Hap exports, "Hap Q" named "Hap Q Alpha".
    const std::string plainTag = plainVideo[0].at("tag:encoder");
    ASSERT_EQ(plainTag.rfind("Hap Q", 0), 0u) << plainTag;
    EXPECT_NE(plainTag.find(", TVX 1.12.2 "), std::string::npos) << plainTag;
    // A QuickTime sample description keeps 31 characters of it.
    EXPECT_EQ(video[0].at("tag:encoder"), ("Hap Q Alpha" + plainTag.substr(5)).substr(0, 31));
    // Sound and time code as the Hap Q export has them.
    EXPECT_EQ(StreamsOfType(alphaStreams, "audio"), StreamsOfType(plainStreams, "audio"));
    EXPECT_EQ(StreamsOfType(alphaStreams, "data"), StreamsOfType(plainStreams, "data"));
    ASSERT_EQ(StreamsOfType(alphaStreams, "audio").size(), 1u);
    // The exporter's alpha tag, which the encoder writes once ffmpeg has finished the file.
    const Args alphaTag = {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"};
    EXPECT_EQ(test::ProbeWith(alpha, alphaTag).report, "straight:0x000000\n");
    EXPECT_EQ(test::ProbeWith(plain, alphaTag).report, "\n");

    EXPECT_EQ(DecodableFrames(alpha, scratch), kFrames);

    // Every block the host drew all transparent or all opaque decodes exactly so.
    const test::DecodedFrame first = test::DecodeFrame(alpha, 0, kWidth, kHeight, scratch);
    ASSERT_TRUE(first.Ok());
    const PatternGeometry geometry(kWidth, kHeight);
    int clearBlocks = 0, opaqueBlocks = 0;
    for (int by = 0; by < kHeight / 4; ++by) {
        for (int bx = 0; bx < kWidth / 4; ++bx) {
            const int want = geometry.PixelAt(bx * 4, by * 4, 0, true).a;
            bool uniform = want == 0 || want == 255;
            for (int i = 0; uniform && i < 16; ++i)
                uniform = geometry.PixelAt(bx * 4 + i % 4, by * 4 + i / 4, 0, true).a == want;
            if (!uniform)
                continue;
            (want == 0 ? clearBlocks : opaqueBlocks)++;
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(first.At(bx * 4 + i % 4, by * 4 + i / 4)[3], want)
                    << "block " << bx << "," << by;
        }
    }
    EXPECT_GT(clearBlocks, 0);
    EXPECT_GT(opaqueBlocks, 0);

    const double ours = FirstFramePsnr(first, true);
    const double hapQ =
        FirstFramePsnr(test::DecodeFrame(plain, 0, kWidth, kHeight, scratch), false);
    EXPECT_GE(ours, hapQ - 1.0) << "Hap Q gives " << hapQ << " dB";
}

INSTANTIATE_TEST_SUITE_P(
    Compressors, HapQAlphaExport,
    ::testing::Values(HapCase{"SnappyOneChunk", {"--set", "hapSnappy=1", "--set", "hapChunks=1"}},
                      HapCase{"SnappyFourChunks", {"--set", "hapSnappy=1", "--set", "hapChunks=4"}},
                      HapCase{"Uncompressed", {"--set", "hapSnappy=0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HapQAlphaExportSize, NotAMultipleOfFourIsPaddedToWholeBlocks) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const std::string out = scratch / "odd.mov";
    const auto run = RunHost(ExportArgs(out, 321, 181, 6, kAlpha));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto video = StreamsOfType(Probe(out, scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("codec_tag_string"), "HapM");
    EXPECT_EQ(video[0].at("width"), "321");
    EXPECT_EQ(video[0].at("height"), "181");
    for (const int n : {0, 5}) {
        const PictureReading r = ReadFrame(out, n, 321, 181, scratch);
        EXPECT_EQ(std::string(r.quadrant, 4), "rgby") << "frame " << n;
        EXPECT_TRUE(r.cornerWhite);
        EXPECT_EQ(r.frameNumber, std::uint32_t(n));
        EXPECT_EQ(r.alpha[0], 255);
        EXPECT_NEAR(r.alpha[3], 64, 8);
    }
}

// An ffmpeg that writes the output for a while and then dies by a signal; it says where it is
// first, so that the test can tell when it is under way and that it is gone.
std::string WriteDyingWriter(const ScratchFolder& scratch, const std::string& stateFile) {
    const std::string path = scratch / "dying-ffmpeg";
    std::ofstream(path) << "#!/bin/sh\n"
                           "case \"$*\" in *pipe:0*)\n"
                           "  echo \"$$ $PPID\" > '" +
                               stateFile +
                               "'\n"
                               "  head -c 300000 >/dev/null\n"
                               "  kill -9 $$;;\n"
                               "esac\n"
                               "exec " TVX_FFMPEG_PATH " \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

// An ffmpeg that says where it is and then does its job.
std::string WriteWatchedWriter(const ScratchFolder& scratch, const std::string& stateFile) {
    const std::string path = scratch / "watched-ffmpeg";
    std::ofstream(path) << "#!/bin/sh\n"
                           "case \"$*\" in *pipe:0*)\n"
                           "  echo \"$$ $PPID\" > '" +
                               stateFile +
                               "';;\n"
                               "esac\n"
                               "exec " TVX_FFMPEG_PATH " \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

class HapQAlphaExportFailure : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }

    // Files beside the output, the test's own scripts and state aside.
    std::set<std::string> Leftovers() const {
        std::set<std::string> files = scratch.Names();
        for (const char* own : {"dying-ffmpeg", "watched-ffmpeg", "writer.state"})
            files.erase(own);
        return files;
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_F(HapQAlphaExportFailure, WriterStageKilledMidExport) {
    const std::string state = scratch / "writer.state";
    setenv("TVX_FFMPEG", WriteDyingWriter(scratch, state).c_str(), 1);
    const auto run = RunHost(ExportArgs(scratch / "clip.mov", 320, 180, 240, kAlpha));
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(*run.exitCode, 1) << run.errors;
    EXPECT_NE(
        run.errors.find("Hap Q Alpha: writing the file failed: ffmpeg ended with exit code 137"),
        std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("export answered 20"), std::string::npos) << run.errors;
    EXPECT_EQ(Leftovers(), std::set<std::string>{"clip.mov.log"});
}

TEST_F(HapQAlphaExportFailure, EncoderKilledMidExport) {
    const std::string state = scratch / "writer.state";
    setenv("TVX_FFMPEG", WriteWatchedWriter(scratch, state).c_str(), 1);
    const std::string out = scratch / "clip.mov";
    test::ProgramResult run;
    std::thread host([&] { run = RunHost(ExportArgs(out, 640, 360, 2400, kAlpha)); });
    // Once the writer stage has begun the output, ffvantor (its parent) is killed.
    pid_t writer = 0, encoder = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
         std::chrono::steady_clock::now() < deadline && !(writer > 0 && fs::exists(out));
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        std::istringstream(ReadFile(state)) >> writer >> encoder;
    const bool underWay = writer > 0 && encoder > 0 && fs::exists(out);
    if (underWay)
        kill(encoder, SIGKILL);
    host.join();
    ASSERT_TRUE(underWay) << run.errors;
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(*run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("export answered 20"), std::string::npos) << run.errors;
    EXPECT_TRUE(ProcessEnded(writer, std::chrono::seconds(30)))
        << "the writer stage outlived ffvantor";
    EXPECT_EQ(Leftovers(), std::set<std::string>{"clip.mov.log"});
}

} // namespace
} // namespace tvx::test::exporter
