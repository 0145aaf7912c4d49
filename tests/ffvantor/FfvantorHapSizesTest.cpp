// Hap, Hap Alpha and Hap Q at sizes that are not whole 4x4 texture blocks, which stock ffmpeg
// refuses: ffvantor encodes the frames padded to whole blocks (their last column and row
// repeated) and the movie states the asked size, so a decoder shows exactly the asked picture,
// the same pixels as those padded frames encoded by stock ffmpeg and cropped.

#include "tests/shared/FfprobeReadings.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tvx::test::ProbeWith;
using tvx::test::ReadFile;
using tvx::test::RunProgram;
using tvx::test::ScratchFolder;
using Args = std::vector<std::string>;

// Checks that ffvantor's hap_tvx encoder writes Hap, Hap Alpha and Hap Q movies at sizes that are
// not multiples of 4, and that they decode to exactly the asked picture. Each case makes three
// noisy RGBA frames and writes them to disk twice: as they are, and padded to whole 4x4 blocks.
// ffvantor encodes the unpadded frames from standard input, and ffmpeg's own hap encoder encodes
// the padded ones. Both movies are then decoded to raw RGBA. The ffvantor movie must state the
// asked size and three frames, and its pixels must equal the reference's pixels cropped back to
// the asked size.
const std::string kFfvantor = std::string(TVX_BIN_DIR) + "/ffvantor";
constexpr int kFrames = 3;
constexpr int kBlock = 4;

// Rounds up to the next multiple of kBlock: 321 gives (321 + 3) / 4 * 4 = 324, 181 gives 184, 2
// gives 4, and 1080 stays 1080.
int Whole(int size) {
    return (size + kBlock - 1) / kBlock * kBlock;
}

// RGBA frames with something in every pixel, alpha included, that differs from frame to frame.
std::string MakeFrames(int width, int height) {
    std::string bytes;
    // A fixed seed makes every run produce the same frames, so a failure can be reproduced.
    std::uint32_t state = 12345;
    for (int f = 0; f < kFrames; ++f) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Linear congruential step. The top four bits of the state give noise from 0 to
                // 15, so neighbouring pixels differ and blocks are not flat.
                state = state * 1664525u + 1013904223u;
                const int noise = int(state >> 28);
                // The std::max keeps the divisor at least 1, so a width of 1 cannot divide by
                // zero. At width 2 the red ramp goes from 0 to 255 in one step. The 40 * f term
                // makes each frame differ from the others.
                bytes += char((x * 255 / std::max(width - 1, 1) + noise + 40 * f) & 0xFF);
                bytes += char((y * 255 / std::max(height - 1, 1) + noise) & 0xFF);
                bytes += char(((x + y) * 8 + 90 * f) & 0xFF);
                // Alpha gets its own pattern, so Hap Alpha's alpha plane has real content to
                // carry.
                bytes += char((x * 16 + y * 4 + 255 - 60 * f) & 0xFF);
            }
        }
    }
    return bytes;
}

// The frames padded to whole blocks, their last column and row repeated.
std::string Pad(const std::string& frames, int width, int height) {
    // Input frames are width x height x 4 bytes each. Output frames are Whole(width) x
    // Whole(height) x 4 bytes each.
    const int paddedWidth = Whole(width), paddedHeight = Whole(height);
    std::string out;
    for (int f = 0; f < kFrames; ++f) {
        const std::size_t frame = std::size_t(f) * width * height * 4;
        for (int y = 0; y < paddedHeight; ++y) {
            for (int x = 0; x < paddedWidth; ++x) {
                // Clamping the source row and column repeats the last ones. At width 321, x = 321,
                // 322 and 323 all read column 320.
                const std::size_t at = frame + (std::size_t(std::min(y, height - 1)) * width +
                                                std::size_t(std::min(x, width - 1))) *
                                                   4;
                out.append(frames, at, 4);
            }
        }
    }
    return out;
}

// The decoded frames of `file` cut to width x height from frames of `decodedWidth` pixels a row.
std::string Crop(const std::string& frames, int decodedWidth, int decodedHeight, int width,
                 int height) {
    // Keeps the first width pixels of each of the first height rows. For example, from a 324x184
    // decoded frame it keeps 321 of every 324 pixels on rows 0 to 180, then moves to the next
    // frame at 324 * 184 * 4 bytes on.
    std::string out;
    for (int f = 0; f < kFrames; ++f) {
        for (int y = 0; y < height; ++y) {
            const std::size_t at =
                (std::size_t(f) * decodedHeight + std::size_t(y)) * decodedWidth * 4;
            out.append(frames, at, std::size_t(width) * 4);
        }
    }
    return out;
}

std::string Decode(const fs::path& file) {
    // The raw output lands next to the movie as "<name>.rgba", so decoding the movie and the
    // reference does not collide.
    const fs::path raw = file.string() + ".rgba";
    RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", file.string(), "-f", "rawvideo",
                "-pix_fmt", "rgba", raw.string()});
    return ReadFile(raw);
}

// compact=p=0 prints each stream as one line of key=value pairs joined by '|'. The test searches
// that line for the adjacent width, height and nb_frames pairs.
std::string Probe(const fs::path& file) {
    return ProbeWith(file, {"-show_entries", "stream=codec_tag_string,width,height,nb_frames",
                            "-of", "compact=p=0"})
        .report;
}

// Wraps text in single quotes for /bin/sh and turns each embedded quote into '\''. For example,
// it's becomes 'it'\''s', so paths with spaces or quotes reach ffvantor unchanged.
std::string ShellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The session's Hap line as ffvantor gets it, its frames from `frames` on standard input.
tvx::test::ProgramResult RunHapLine(const std::string& format, int width, int height,
                                    const fs::path& frames, const fs::path& out) {
    // The size given is the asked, unpadded one; padding to whole blocks is left to ffvantor. The
    // input "-" is standard input, which the shell fills from the frames file.
    const Args line = {kFfvantor,
                       "-loglevel",
                       "error",
                       "-y",
                       "-nostdin",
                       "-f",
                       "rawvideo",
                       "-framerate",
                       "24",
                       "-video_size",
                       std::to_string(width) + "x" + std::to_string(height),
                       "-pixel_format",
                       "rgba",
                       "-i",
                       "-",
                       "-c:v",
                       "hap_tvx",
                       "-squish_stats",
                       "1",
                       "-format",
                       format,
                       "-dxt_encoder",
                       "auto",
                       "-compressor",
                       "snappy",
                       "-chunks",
                       "2",
                       "-vf",
                       "setfield=prog",
                       out.string()};
    // exec makes ffvantor replace the shell, so the exit code and errors returned are ffvantor's
    // own.
    std::string command = "exec";
    for (const std::string& word : line)
        command += " " + ShellWord(word);
    command += " <" + ShellWord(frames.string());
    return RunProgram({"/bin/sh", "-c", command});
}

struct SizeCase {
    const char* name;
    const char* format;
    int width;
    int height;
    // Value given to TVX_STOCK_FFMPEG for the run. Cases set to "1" ask for stock ffmpeg, and the
    // decoded result must still match.
    const char* stock; // TVX_STOCK_FFMPEG
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class HapAtAnySize : public testing::TestWithParam<SizeCase> {
protected:
    // Unsets the variable the test sets, so later tests in the process do not inherit it.
    void TearDown() override { unsetenv("TVX_STOCK_FFMPEG"); }
    ScratchFolder folder{"tvx-ffvantor"};
};

TEST_P(HapAtAnySize, DecodesToTheAskedSizeAsThePaddedFramesWould) {
    const SizeCase& c = GetParam();
    // Set before ffvantor runs, so the child sees this case's value.
    setenv("TVX_STOCK_FFMPEG", c.stock, 1);
    const int paddedWidth = Whole(c.width), paddedHeight = Whole(c.height);
    const std::string frames = MakeFrames(c.width, c.height);
    // Both files are written before either encode. The temporary streams flush and close at the
    // end of each statement.
    std::ofstream(folder / "frames.rgba", std::ios::binary) << frames;
    std::ofstream(folder / "padded.rgba", std::ios::binary) << Pad(frames, c.width, c.height);

    const fs::path out = folder / "clip.mov";
    const auto run = RunHapLine(c.format, c.width, c.height, folder / "frames.rgba", out);
    // ASSERT stops the case here, because decoding a missing or broken movie would only add noise
    // to the failure.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(Probe(out).find("width=" + std::to_string(c.width) +
                              "|height=" + std::to_string(c.height) + "|nb_frames=3"),
              std::string::npos)
        << Probe(out);

    // Stock ffmpeg on the padded frames, at the whole-block size.
    const fs::path reference = folder / "padded.mov";
    // The reference encode runs at the padded size with the codec name hap and no hap_tvx-only
    // options. The "-vf setfield=prog" setting is the same as in RunHapLine.
    const auto stock = RunProgram({TVX_FFMPEG_PATH,
                                   "-loglevel",
                                   "error",
                                   "-y",
                                   "-f",
                                   "rawvideo",
                                   "-framerate",
                                   "24",
                                   "-video_size",
                                   std::to_string(paddedWidth) + "x" + std::to_string(paddedHeight),
                                   "-pixel_format",
                                   "rgba",
                                   "-i",
                                   (folder / "padded.rgba").string(),
                                   "-c:v",
                                   "hap",
                                   "-format",
                                   c.format,
                                   "-compressor",
                                   "snappy",
                                   "-chunks",
                                   "2",
                                   "-vf",
                                   "setfield=prog",
                                   reference.string()});
    ASSERT_EQ(stock.exitCode, 0) << stock.errors;

    const std::string decoded = Decode(out);
    // The byte count alone shows whether the movie decodes at the asked size: 3 frames of width x
    // height x 4 bytes.
    ASSERT_EQ(decoded.size(), std::size_t(kFrames) * c.width * c.height * 4)
        << "the decoded frames are not of the asked size";
    const std::string expected =
        Crop(Decode(reference), paddedWidth, paddedHeight, c.width, c.height);
    ASSERT_EQ(expected.size(), decoded.size());
    // EXPECT_TRUE on == prints only the message on failure, not the frames' bytes.
    EXPECT_TRUE(decoded == expected) << "the decoded pixels differ from the padded frames'";
}

// Sizes cover a height-only pad (1350 to 1352), a width-only pad (854 to 856), both (321x181 to
// 324x184) and a picture smaller than one block (2x2 to 4x4). The lambda names each case after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HapAtAnySize,
    testing::Values(SizeCase{"HapPortrait1080x1350", "hap", 1080, 1350, ""},
                    SizeCase{"HapAlpha854x480", "hap_alpha", 854, 480, ""},
                    SizeCase{"HapQ321x181", "hap_q", 321, 181, ""},
                    SizeCase{"HapAlpha321x181", "hap_alpha", 321, 181, ""},
                    SizeCase{"Hap2x2", "hap", 2, 2, ""}, SizeCase{"HapQ2x2", "hap_q", 2, 2, ""},
                    SizeCase{"HapQ321x181AskedForStockFfmpeg", "hap_q", 321, 181, "1"},
                    SizeCase{"HapAlpha854x480AskedForStockFfmpeg", "hap_alpha", 854, 480, "1"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

} // namespace
