// Every integer sound format After Effects can deliver ends up in the file, sample for sample:
// the encoder stores 8-bit sound unsigned and wider sound signed, so the other signedness is
// turned into it on the way, exactly.

#include "AeExport.h"
#include "testhosts/aftereffects/WorldSource.h"

namespace tvx::test::output_module {
namespace {

struct SoundFormatCase {
    const char* name;
    const char* encoding; // --sample-encoding
    int sampleSize;
    const char* fraction;   // --sound-fraction: the rest is silence the session pads with
    const char* storedAs;   // the file's sound codec
    const char* rawFormat;  // ffmpeg's name of the stored samples
    int storedEncoding;     // the same, as After Effects' sound encoding
    const char* fps = "24"; // the host delivers one chunk a frame
    int frames = 12;
    std::size_t samples = 24000; // the frames' length at 48 kHz
};

void PrintTo(const SoundFormatCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundFormatTest : public ::testing::TestWithParam<SoundFormatCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(SoundFormatTest, RendersTheSamplesExactly) {
    const SoundFormatCase& c = GetParam();
    const std::string file = scratch / "sound.mov";
    const HostRun run =
        RunAeHost({"render", "--out", file, "--codec", "7", "--frames", std::to_string(c.frames),
                   "--fps", c.fps, "--audio", "2", "--sample-encoding", c.encoding, "--sample-size",
                   std::to_string(c.sampleSize), "--sound-fraction", c.fraction},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"sound.mov"});
    const auto audio = test::StreamsOfType(test::Probe(file, scratch), "audio");
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].at("codec_name"), c.storedAs);

    const std::string raw = scratch / "sound.raw";
    test::RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-i", file, "-map", "0:a:0", "-c:a",
                      c.storedAs, "-f", c.rawFormat, raw});
    const std::string stored = test::ReadFile(raw);
    fs::remove(raw);

    // The frames' length: what the host delivered and silence after.
    const std::size_t frameBytes = 2 * std::size_t(c.sampleSize);
    ASSERT_EQ(stored.size(), c.samples * frameBytes);
    const long long delivered = SamplesDelivered(run);
    ASSERT_GT(delivered, 0);
    aehost::SoundFormat format;
    format.sampleSize = c.sampleSize;
    format.encoding = c.storedEncoding;
    const std::vector<std::uint8_t> expected =
        aehost::MakeSoundChunk(format, 0, std::uint32_t(delivered));
    ASSERT_LE(expected.size(), stored.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           reinterpret_cast<const std::uint8_t*>(stored.data())))
        << "the delivered sound is not in the file sample for sample";
    // Silence of the stored format: the middle of the unsigned range, or zero.
    const char silence = c.storedEncoding == 1 ? char(0x80) : char(0);
    EXPECT_EQ(stored.find_first_not_of(silence, expected.size()), std::string::npos)
        << "the padding is not silence";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundFormatTest,
    ::testing::Values(SoundFormatCase{"Signed8", "signed", 1, "1", "pcm_u8", "u8", 1},
                      SoundFormatCase{"Signed8PaddedWithSilence", "signed", 1, "0.5", "pcm_u8",
                                      "u8", 1},
                      SoundFormatCase{"Unsigned8", "unsigned", 1, "1", "pcm_u8", "u8", 1},
                      SoundFormatCase{"Unsigned16", "unsigned", 2, "1", "pcm_s16le", "s16le", 2},
                      SoundFormatCase{"Unsigned16PaddedWithSilence", "unsigned", 2, "0.5",
                                      "pcm_s16le", "s16le", 2},
                      SoundFormatCase{"Signed16", "signed", 2, "1", "pcm_s16le", "s16le", 2},
                      SoundFormatCase{"Unsigned32", "unsigned", 4, "1", "pcm_s32le", "s32le", 2},
                      SoundFormatCase{"Signed32", "signed", 4, "1", "pcm_s32le", "s32le", 2},
                      // Six seconds a frame: chunks of 1.1 MiB, turned over in more than one piece.
                      SoundFormatCase{"Unsigned16InLongChunks", "unsigned", 2, "1", "pcm_s16le",
                                      "s16le", 2, "1/6", 2, 576000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
