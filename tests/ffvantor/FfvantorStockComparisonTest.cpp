// ffvantor's own encoding holds only lines whose file it writes exactly as stock ffmpeg does: each
// line of the table runs once with every line it can take encoded by ffvantor (TVX_STOCK_FFMPEG=0)
// and once handed to stock ffmpeg as it is (TVX_STOCK_FFMPEG=1), and the two files have the same
// streams and tags, the same bytes in every packet and the same time stamps. A recording ffmpeg
// says which way the line went. An input without a whole frame gets stock ffmpeg's answer on
// every way.

#include "FfvantorLines.h"
#include "tests/shared/StockComparison.h"

#include <optional>

namespace {

namespace fs = std::filesystem;
using tvx::test::ProgramResult;
using tvx::test::RunProgram;
using tvx::test::ScratchFolder;
using tvx::test::lines::Args;
using tvx::test::lines::FfvantorThroughShell;
using tvx::test::lines::kProRes;
using tvx::test::lines::With;

struct LineCase {
    const char* name;
    const char* layout; // the raw frames' pixel format
    Args output;        // the output's options, before its name
    bool ownEncoding;   // ffvantor encodes the video itself when asked to take what it can
    int frames = 12;
    int width = 64;
    int height = 48;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// ffvantor on `line`, its raw frames from `frames` on standard input through a shell, as a script
// runs it; `stock` is TVX_STOCK_FFMPEG.
ProgramResult RunLine(const Args& line, const std::string& frames, const char* stock) {
    setenv("TVX_STOCK_FFMPEG", stock, 1);
    return RunProgram(FfvantorThroughShell("<\"$frames\"", frames, line));
}

class StockComparison : public testing::TestWithParam<LineCase> {
protected:
    void TearDown() override {
        unsetenv("TVX_FFMPEG");
        unsetenv("TVX_STOCK_FFMPEG");
    }

    // The frames of the case, and a sound file beside them.
    void MakeSources(const LineCase& c) {
        const ProgramResult made =
            RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=" + std::to_string(c.width) + "x" +
                            std::to_string(c.height) + ":rate=24",
                        "-frames:v", std::to_string(c.frames), "-pix_fmt", c.layout, "-f",
                        "rawvideo", frames});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        const ProgramResult sounded =
            RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", "-ac", "2", "-c:a", "pcm_s16le", sound});
        ASSERT_EQ(sounded.exitCode, 0) << sounded.errors;
    }

    // The case's line writing `out`.
    Args Line(const LineCase& c, const std::string& out) const {
        Args line = {"-loglevel",
                     "error",
                     "-y",
                     "-f",
                     "rawvideo",
                     "-framerate",
                     "24",
                     "-video_size",
                     std::to_string(c.width) + "x" + std::to_string(c.height),
                     "-pixel_format",
                     c.layout,
                     "-i",
                     "-"};
        Args output = c.output;
        for (std::string& word : output) {
            if (word == "SOUND")
                word = sound;
        }
        line.insert(line.end(), output.begin(), output.end());
        line.push_back(out);
        return line;
    }

    // Runs the line through the recording encoder; the lines of it that read raw frames.
    int Encode(const LineCase& c, const std::string& out, const char* stock,
               const std::string& log) {
        setenv("TVX_FFMPEG", tvx::test::WriteRecordingEncoder(scratch / "ffmpeg", log).c_str(), 1);
        const ProgramResult run = RunLine(Line(c, out), frames, stock);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return tvx::test::RawVideoLines(log);
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const std::string frames = scratch / "frames.raw";
    const std::string sound = scratch / "sound.wav";
};

TEST_P(StockComparison, IsTheFileStockFfmpegWrites) {
    const LineCase& c = GetParam();
    MakeSources(c);
    const std::string ours = scratch / "ours.mov";
    const std::string stock = scratch / "stock.mov";
    EXPECT_EQ(Encode(c, ours, "0", scratch / "ours.log"), c.ownEncoding ? 0 : 1)
        << (c.ownEncoding ? "ffmpeg read the raw frames" : "ffvantor took a line it must not");
    EXPECT_EQ(Encode(c, stock, "1", scratch / "stock.log"), 1);
    tvx::test::ExpectSameMovie(ours, stock, scratch);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StockComparison,
    testing::Values(
        // The plug-ins' kind of line: filters that hand on every frame at its time.
        LineCase{"PlugInFilters", "yuyv422",
                 With(kProRes, {"-color_range", "mpeg", "-color_primaries", "bt709", "-vf",
                                "setfield=tff,vflip,setsar=sar=4/3"}),
                 true},
        // Filters that drop or retime frames: ffmpeg keeps the output's frame rate by doubling
        // or dropping frames, which ffvantor's own encoding does not, so stock ffmpeg takes them.
        LineCase{"SelectEveryThirdFrame", "yuyv422",
                 With(kProRes, {"-vf", "select=not(mod(n\\,3))"}), false, 24},
        LineCase{"SetptsDoubled", "yuyv422", With(kProRes, {"-vf", "setpts=2*PTS"}), false},
        LineCase{"FpsHalved", "yuyv422", With(kProRes, {"-vf", "null,fps=12"}), false},
        LineCase{"LabelledGraph", "yuyv422", With(kProRes, {"-vf", "[in]null[out]"}), false},
        // A range for the frames' description, set at the chain's end: the conversion to the
        // encoder's layout comes after it, as in ffmpeg's own graph.
        LineCase{"FullRangeNullFilter", "yuyv422",
                 With(kProRes, {"-color_range", "pc", "-vf", "null"}), true},
        LineCase{"FullRangeWithoutFilters", "yuyv422", With(kProRes, {"-color_range", "pc"}), true},
        LineCase{"FullRangeDeepRgba",
                 "rgba64le",
                 {"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le",
                  "-color_range", "pc", "-vf", "vflip"},
                 true},
        // Without an encoder tag of the line's own: the one ffmpeg gives its encoder's stream,
        // the movie's compressor name.
        LineCase{"NoEncoderTag", "yuyv422", {"-c:v", "prores_ks", "-profile:v", "3"}, true},
        LineCase{"EncoderTagOfTheSoundAlone",
                 "yuyv422",
                 {"-i", "SOUND", "-map", "0:v:0", "-map", "1:a:0", "-c:a", "pcm_s16le", "-c:v",
                  "prores_ks", "-metadata:s:a", "encoder=Sound"},
                 true},
        LineCase{"EncoderTagOfTheVideo",
                 "yuyv422",
                 {"-c:v", "prores_ks", "-metadata:s:v:0", "encoder=Picture"},
                 true},
        // The sound encoded beside the copied video is what stock ffmpeg makes of it.
        LineCase{"SoundEncodedFastStartTimeCode",
                 "yuyv422",
                 {"-i", "SOUND", "-map", "0:v:0", "-map", "1:a:0", "-c:a", "aac", "-ac", "1", "-af",
                  "volume=0.5", "-c:v", "prores_ks", "-movflags", "+faststart", "-timecode",
                  "01:00:00:00"},
                 true,
                 36},
        // Stream metadata copied from an input may bring its own tag: stock ffmpeg's.
        LineCase{"StreamMetadataCopied",
                 "yuyv422",
                 {"-i", "SOUND", "-map", "0:v:0", "-map", "1:a:0", "-c:a", "copy", "-c:v",
                  "prores_ks", "-map_metadata:s:v", "1:s:a"},
                 false},
        // Every filter ffvantor's own encoding takes.
        LineCase{"ScaledCroppedAndFormatted", "bgra",
                 With(kProRes, {"-vf", "scale=48:32:flags=lanczos,crop=40:24:4:4,hflip,format="
                                       "yuv422p10le,setdar=16/9,copy"}),
                 true},
        LineCase{"HapQWithoutTag", "bgra", {"-c:v", "hap", "-format", "hap_q"}, true},
        LineCase{"HapAlphaWithSound",
                 "rgba",
                 {"-i", "SOUND", "-map", "0:v:0", "-map", "1:a:0", "-c:a", "copy", "-c:v", "hap",
                  "-format", "hap_alpha", "-vf", "setfield=prog,setsar=sar=1/1,vflip"},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- An input without a whole frame ---

struct EmptyInputCase {
    const char* name;
    std::size_t bytes; // what comes in: less than one frame
    Args output;
};

void PrintTo(const EmptyInputCase& c, std::ostream* os) {
    *os << c.name;
}

class NoWholeFrame : public testing::TestWithParam<EmptyInputCase> {
protected:
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// The same answer, exit status and file, whichever way the line goes: stock ffmpeg's, which is
// what the line gives wherever ffvantor stands in for it.
TEST_P(NoWholeFrame, GetsStockFfmpegsAnswerOnEveryWay) {
    const EmptyInputCase& c = GetParam();
    const std::string frames = scratch / "frames.raw";
    std::ofstream(frames, std::ios::binary) << std::string(c.bytes, '\x55');
    const std::string sound = scratch / "sound.wav";
    ASSERT_EQ(RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-f", "lavfi", "-i",
                          "sine=duration=1", "-c:a", "pcm_s16le", sound})
                  .exitCode,
              0);
    std::map<std::string, std::pair<std::optional<int>, std::string>> answers;
    for (const char* stock : {"0", "1"}) {
        const std::string out = scratch / (std::string("out") + stock + ".mov");
        Args line = {"-loglevel", "error",         "-y",      "-f",
                     "rawvideo",  "-framerate",    "24",      "-video_size",
                     "64x48",     "-pixel_format", "yuyv422", "-i",
                     "-"};
        for (const std::string& word : c.output)
            line.push_back(word == "SOUND" ? sound : word);
        line.push_back(out);
        const ProgramResult run = RunLine(line, frames, stock);
        answers[stock] = {run.exitCode, fs::exists(out) ? tvx::test::ReadFile(out) : "<none>"};
        EXPECT_EQ(run.errors.find("no frames came in"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(answers["0"].first, answers["1"].first);
    EXPECT_TRUE(answers["0"].second == answers["1"].second) << "the files differ";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NoWholeFrame,
    testing::Values(
        EmptyInputCase{"Nothing", 0, {"-c:v", "prores_ks", "-metadata:s", "encoder=TVX"}},
        EmptyInputCase{"NothingWithSound",
                       0,
                       {"-i", "SOUND", "-map", "0:v:0", "-map", "1:a:0", "-c:a", "copy", "-c:v",
                        "prores_ks", "-metadata:s", "encoder=TVX"}},
        // ffmpeg's decoder refuses the piece, the only packet there is: a failed exit.
        EmptyInputCase{"APieceOfAFrame", 100, {"-c:v", "prores_ks", "-metadata:s", "encoder=TVX"}},
        EmptyInputCase{"NothingForHap", 0, {"-c:v", "hap", "-format", "hap_q"}},
        // The metadata cannot go into a file without video, whichever way it was written.
        EmptyInputCase{"NothingWithVrMetadata",
                       0,
                       {"-c:v", "prores_ks", "-vr_video",
                        "projection=equirectangular:stereo_layout=mono:v2=0:v1=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hap Q Alpha, which stock ffmpeg cannot encode, has no answer of stock ffmpeg's to give: without
// a frame it fails clearly, and starts no writer stage that could leave anything behind.
TEST(NoWholeFrameForHapQAlpha, FailsClearlyAndStartsNothing) {
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const std::string log = scratch / "encoder.log";
    setenv("TVX_FFMPEG", tvx::test::WriteRecordingEncoder(scratch / "ffmpeg", log).c_str(), 1);
    const std::string out = scratch / "out.mov";
    const ProgramResult run = RunLine({"-loglevel", "error", "-y", "-f", "rawvideo", "-framerate",
                                       "24", "-video_size", "64x48", "-pixel_format", "bgra", "-i",
                                       "-", "-c:v", "hap_tvx", "-format", "hap_q_alpha", out},
                                      "/dev/null", "0");
    unsetenv("TVX_FFMPEG");
    unsetenv("TVX_STOCK_FFMPEG");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("ffvantor: error: Hap Q Alpha: no frames came in"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(log)) << "a writer stage ran: " << tvx::test::ReadFile(log);
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
