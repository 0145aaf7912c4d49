// ffvantor started from a shell with one of its standard streams closed, as a user's script may
// start it: every way through (handed to ffmpeg, ffmpeg supervised for the metadata, ffvantor's
// own ProRes and Hap Q Alpha encoding, with and without metadata) ends as it does with that stream
// open, with the same exit status and the same file.

#include "FfvantorLines.h"
#include "SessionVrText.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;
using tvx::test::ProgramResult;
using tvx::test::ReadFile;
using tvx::test::RunProgram;
using tvx::test::RunProgramWithin;
using tvx::test::ScratchFolder;
using tvx::test::lines::Args;
using tvx::test::lines::FfvantorThroughShell;
using tvx::test::lines::kProRes;
using tvx::test::lines::With;

// Long enough for any of these small runs on a loaded machine; a run that waits for input that
// never comes is ended here.
constexpr auto kRunBound = std::chrono::seconds(60);

struct WayThrough {
    const char* name;
    const char* stock; // TVX_STOCK_FFMPEG
    const char* layout;
    Args output; // the output options before the file name
};

const Args kHapQAlpha = {"-c:v",        "hap_tvx", "-format",     "hap_q_alpha",
                         "-compressor", "snappy",  "-metadata:s", "encoder=TVX"};

enum class Closed { Input, Output, Error };

struct ClosedCase {
    WayThrough way;
    Closed closed;
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.way.name;
}

std::string CaseName(const testing::TestParamInfo<ClosedCase>& info) {
    const char* stream = info.param.closed == Closed::Input    ? "InputClosed"
                         : info.param.closed == Closed::Output ? "OutputClosed"
                                                               : "ErrorClosed";
    return std::string(info.param.way.name) + stream;
}

class ClosedStandardStream : public testing::TestWithParam<ClosedCase> {
protected:
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }

    // ffvantor's line for the way through, writing `out`, through a shell that gives it
    // `redirections` (the frames file as $1).
    ProgramResult Run(const fs::path& out, const std::string& redirections) {
        const WayThrough& way = GetParam().way;
        setenv("TVX_STOCK_FFMPEG", way.stock, 1);
        Args line = {"-y",       "-f",          "rawvideo", "-framerate",
                     "24",       "-video_size", "64x32",    "-pixel_format",
                     way.layout, "-i",          "-"};
        line.insert(line.end(), way.output.begin(), way.output.end());
        line.push_back(out.string());
        return RunProgramWithin(FfvantorThroughShell(redirections, frames.string(), line),
                                kRunBound);
    }

    ScratchFolder folder{"tvx-ffvantor"};
    fs::path frames = folder / "frames.raw";
};

TEST_P(ClosedStandardStream, EndsAsWithTheStreamOpen) {
    const ClosedCase& c = GetParam();
    const ProgramResult made = RunProgram(
        {TVX_FFMPEG_PATH, "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x32:rate=24",
         "-frames:v", "6", "-pix_fmt", c.way.layout, "-f", "rawvideo", frames.string()});
    ASSERT_EQ(made.exitCode, 0) << made.errors;

    // With standard input closed there are no frames: the answer is the one for an empty input.
    const std::string open = c.closed == Closed::Input ? "</dev/null" : "<\"$frames\"";
    const std::string closed = c.closed == Closed::Input    ? "<&-"
                               : c.closed == Closed::Output ? "<\"$frames\" >&-"
                                                            : "<\"$frames\" 2>&-";
    const fs::path expected = folder / "open.mov";
    const fs::path out = folder / "closed.mov";
    const ProgramResult withOpen = Run(expected, open);
    ASSERT_TRUE(withOpen.exitCode.has_value()) << "no end with the stream open";
    const ProgramResult withClosed = Run(out, closed);
    ASSERT_TRUE(withClosed.exitCode.has_value()) << "no end with the stream closed";

    EXPECT_EQ(withClosed.exitCode, withOpen.exitCode) << "with the stream open:\n"
                                                      << withOpen.errors << "\nwith it closed:\n"
                                                      << withClosed.errors;
    ASSERT_EQ(fs::exists(out), fs::exists(expected));
    if (fs::exists(expected)) {
        const std::string written = ReadFile(out);
        const std::string wanted = ReadFile(expected);
        EXPECT_EQ(written.size(), wanted.size());
        EXPECT_TRUE(written == wanted) << "the file differs from the one made with it open";
        EXPECT_EQ(written.find("ffmpeg version"), std::string::npos) << "log text in the movie";
    }
}

const WayThrough kWays[] = {
    {"HandedToFfmpeg", "1", "yuyv422", kProRes},
    {"FfmpegSupervisedForVrMetadata", "1", "yuyv422",
     With(kProRes, tvx::test::encoder::VrOptions(3))},
    {"OwnProRes", "0", "yuyv422", kProRes},
    {"OwnProResWithVrMetadata", "0", "yuyv422", With(kProRes, tvx::test::encoder::VrOptions(3))},
    {"OwnHapQAlpha", "0", "bgra", kHapQAlpha},
    {"OwnHapQAlphaWithVrMetadata", "0", "bgra", With(kHapQAlpha, tvx::test::encoder::VrOptions(6))},
    // Refused before anything runs.
    {"Refused", "0", "bgra", {"-c:v", "prores_ks", "-vr_video", "projection=cube"}},
};

std::vector<ClosedCase> EveryCase() {
    std::vector<ClosedCase> cases;
    for (const WayThrough& way : kWays) {
        for (const Closed closed : {Closed::Input, Closed::Output, Closed::Error})
            cases.push_back({way, closed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosedStandardStream, testing::ValuesIn(EveryCase()), CaseName);

} // namespace
