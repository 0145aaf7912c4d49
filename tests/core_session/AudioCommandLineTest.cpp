/*
 * Golden tests for turning host audio format facts into the encoder's command-line pieces: input
 * format, codec, stream maps, layout option, extension and bitrates. They also cover joining those
 * pieces into one line and adding an exported audio file as the second input of a video command.
 * The rest checks the sample-width validation, the expected sample count derived from a frame
 * rate, and silence filling.
 */
#include "core/session/AudioCommandLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using tvx::AudioCommandParts;
using tvx::AudioFormatFacts;

// Converting to std::string lets EXPECT_EQ compare against narrow literals and print readable
// diffs.
std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// Every text field is compared exactly, so the doubled and trailing spaces in the rows are part of
// the expected output.
struct AudioRow {
    const char* name;
    AudioFormatFacts facts;
    const char* inputPart;
    const char* codecPart;
    const char* audioMaps;
    const char* layoutOption;
    const char* extension;
    double streamKbps;
    double totalKbps;
};

void PrintTo(const AudioRow& c, std::ostream* os) {
    *os << c.name;
}

// From the rows, format 1 width 1 gives u8, format 2 gives signed little-endian at width×8 bits,
// and format 3 width 4 gives f32le.
AudioFormatFacts Facts(int format, int width, int channels, bool pcm = false) {
    AudioFormatFacts facts;
    facts.sampleFormat = format;
    facts.bytesPerSample = width;
    facts.channels = channels;
    facts.asPcm = pcm;
    return facts;
}

// Always 16-bit signed input; with both flags false the channels stay one stream
// (MultiTrackOneStream), while stereo or mono splits them into separate tracks in a mov file.
AudioFormatFacts Tracks(int channels, bool mono, bool stereo, bool pcm = false) {
    AudioFormatFacts facts = Facts(2, 2, channels, pcm);
    facts.multiTrack = true;
    facts.monoTracks = mono;
    facts.stereoTracks = stereo;
    return facts;
}

// Exported facts always yield a PCM codec and a wav extension, even when asPcm is false
// (ExportedStereoAac).
AudioFormatFacts Exported(AudioFormatFacts facts) {
    facts.exported = true;
    return facts;
}

// Bitrates follow 128 kbps per channel: mono 128, stereo 256, 3 channels 384, 6 channels 768. With
// stereo tracks, streamKbps is per stream and totalKbps covers all of them: 5 channels split 2+2+1
// give 256 per stream and 640 total. Only 4, 6 and 8 channels get a named -channel_layout and an
// empty layout option.
const std::vector<AudioRow>& Rows() {
    static const std::vector<AudioRow> rows = {
        {"StereoS16Aac", Facts(2, 2, 2), "-f s16le -ar 48000  -channels 2  -guess_layout_max 2 ",
         " -c:a aac -b:a 256k", " -map 1:a:0 ", " -guess_layout_max 2 ", "m4a", 256, 256},
        {"MonoS16Aac", Facts(2, 2, 1), "-f s16le -ar 48000  -channels 1  -guess_layout_max 2 ",
         " -c:a aac -b:a 128k", " -map 1:a:0 ", " -guess_layout_max 2 ", "m4a", 128, 128},
        {"U8Pcm", Facts(1, 1, 2, true), "-f u8 -ar 48000  -channels 2  -guess_layout_max 2 ",
         " -c:a pcm_u8", " -map 1:a:0 ", " -guess_layout_max 2 ", "wav", 256, 256},
        {"S24Pcm", Facts(2, 3, 2, true), "-f s24le -ar 48000  -channels 2  -guess_layout_max 2 ",
         " -c:a pcm_s24le", " -map 1:a:0 ", " -guess_layout_max 2 ", "wav", 256, 256},
        {"S32Pcm", Facts(2, 4, 2, true), "-f s32le -ar 48000  -channels 2  -guess_layout_max 2 ",
         " -c:a pcm_s32le", " -map 1:a:0 ", " -guess_layout_max 2 ", "wav", 256, 256},
        {"F32Pcm", Facts(3, 4, 2, true), "-f f32le -ar 48000  -channels 2  -guess_layout_max 2 ",
         " -c:a pcm_f32le", " -map 1:a:0 ", " -guess_layout_max 2 ", "wav", 256, 256},
        {"Quad", Facts(2, 2, 4), "-f s16le -ar 48000  -channel_layout 4.0 ", " -c:a aac -b:a 512k",
         " -map 1:a:0 ", "", "m4a", 512, 512},
        {"FivePointOne", Facts(2, 2, 6, true), "-f s16le -ar 48000  -channel_layout 5.1 ",
         " -c:a pcm_s16le", " -map 1:a:0 ", "", "wav", 768, 768},
        {"SevenPointOne", Facts(2, 2, 8), "-f s16le -ar 48000  -channel_layout 7.1 ",
         " -c:a aac -b:a 1024k", " -map 1:a:0 ", "", "m4a", 1024, 1024},
        {"ThreeChannels", Facts(2, 2, 3), "-f s16le -ar 48000  -channels 3  -guess_layout_max 2 ",
         " -c:a aac -b:a 384k", " -map 1:a:0 ", " -guess_layout_max 2 ", "m4a", 384, 384},
        {"MultiTrackOneStream", Tracks(6, false, false),
         "-f s16le -ar 48000  -channels 6  -guess_layout_max 2 ", " -c:a aac -b:a 768k",
         " -map 1:a:0 ", " -guess_layout_max 2 ", "m4a", 768, 768},
        {"SixChannelsStereoTracks", Tracks(6, false, true),
         "-f s16le -ar 48000  -channels 6  -guess_layout_max 2 ",
         " -filter_complex "
         "[0:a]channelmap=map=0-FL|1-FR:channel_layout=stereo[s0];"
         "[0:a]channelmap=map=2-FL|3-FR:channel_layout=stereo[s1];"
         "[0:a]channelmap=map=4-FL|5-FR:channel_layout=stereo[s2]"
         " -map [s0] -map [s1] -map [s2] -c:a aac -b:a 256k -disposition:a default ",
         " -map 1:a:0  -map 1:a:1  -map 1:a:2 ", " -guess_layout_max 2 ", "mov", 256, 768},
        {"FiveChannelsStereoTracks", Tracks(5, false, true, true),
         "-f s16le -ar 48000  -channels 5  -guess_layout_max 2 ",
         " -filter_complex "
         "[0:a]channelmap=map=0-FL|1-FR:channel_layout=stereo[s0];"
         "[0:a]channelmap=map=2-FL|3-FR:channel_layout=stereo[s1];"
         "[0:a]channelmap=map=4-FC:channel_layout=mono[s2]"
         " -map [s0] -map [s1] -map [s2] -c:a pcm_s16le -disposition:a default ",
         " -map 1:a:0  -map 1:a:1  -map 1:a:2 ", " -guess_layout_max 2 ", "mov", 256, 640},
        {"FourMonoTracks", Tracks(4, true, false),
         "-f s16le -ar 48000  -channels 4  -guess_layout_max 2 ",
         " -filter_complex "
         "[0:a]channelmap=map=0-FC:channel_layout=mono[s0];"
         "[0:a]channelmap=map=1-FC:channel_layout=mono[s1];"
         "[0:a]channelmap=map=2-FC:channel_layout=mono[s2];"
         "[0:a]channelmap=map=3-FC:channel_layout=mono[s3]"
         " -map [s0] -map [s1] -map [s2] -map [s3] -c:a aac -b:a 128k -disposition:a default ",
         " -map 1:a:0  -map 1:a:1  -map 1:a:2  -map 1:a:3 ", " -guess_layout_max 2 ", "mov", 128,
         512},
        // Exported ahead of the video: the temporary file is PCM whatever the output codec.
        {"ExportedStereoAac", Exported(Facts(2, 2, 2)),
         "-f s16le -ar 48000  -channels 2  -guess_layout_max 2 ", " -c:a pcm_s16le", " -map 1:a:0 ",
         " -guess_layout_max 2 ", "wav", 256, 256},
    };
    // Being static, the vector outlives the INSTANTIATE call that takes it by reference through
    // ValuesIn.
    return rows;
}

class AudioCommandGolden : public testing::TestWithParam<AudioRow> {};

TEST_P(AudioCommandGolden, MatchesTheTemplates) {
    const AudioRow& row = GetParam();
    const AudioCommandParts parts = tvx::BuildAudioCommandParts(row.facts);
    // Every golden row uses a valid width, so any width error text is printed to explain the
    // mismatches that follow.
    EXPECT_TRUE(parts.widthError.empty()) << Utf8(parts.widthError);
    EXPECT_EQ(Utf8(parts.inputPart), row.inputPart);
    EXPECT_EQ(Utf8(parts.codecPart), row.codecPart);
    EXPECT_EQ(Utf8(parts.audioMaps), row.audioMaps);
    EXPECT_EQ(Utf8(parts.layoutOption), row.layoutOption);
    EXPECT_EQ(Utf8(parts.fileExtension), row.extension);
    EXPECT_DOUBLE_EQ(parts.streamKbps, row.streamKbps);
    EXPECT_DOUBLE_EQ(parts.totalKbps, row.totalKbps);
}

INSTANTIATE_TEST_SUITE_P(Rows, AudioCommandGolden, testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole line is prefix, inputPart, " -i - " reading raw samples from standard input,
// codecPart, then the output path. The doubled spaces come from the parts' own leading and
// trailing blanks.
TEST(AudioCommandLine, WholeLineJoinsPrefixInputCodecAndPath) {
    const AudioCommandParts parts = tvx::BuildAudioCommandParts(Facts(2, 2, 2));
    EXPECT_EQ(Utf8(tvx::BuildAudioCommandLine(wxT("\"/x/ffvantor\" PREFIX "), parts,
                                              wxT("\"/o/clip.mov.audio.aac\""))),
              "\"/x/ffvantor\" PREFIX  -f s16le -ar 48000  -channels 2  -guess_layout_max 2  "
              "-i -  -c:a aac -b:a 256k \"/o/clip.mov.audio.aac\"");
}

// An exported PCM stereo file is copied with -c:a copy and keeps its guess_layout_max option. A
// 6-channel file is encoded to AAC at 6×128 = 768k with no layout option. Both map video from
// input 0 and audio from input 1.
TEST(AudioCommandLine, VideoSecondInputCopiesPcmOrEncodesAac) {
    AudioFormatFacts pcm = Exported(Facts(2, 2, 2, true));
    EXPECT_EQ(Utf8(tvx::BuildAudioInputPart(tvx::BuildAudioCommandParts(pcm), wxT("\"a.wav\""),
                                            wxString())),
              "  -guess_layout_max 2  -i \"a.wav\" -map 0:v:0  -map 1:a:0  -c:a copy");
    AudioFormatFacts aac = Exported(Facts(2, 2, 6));
    EXPECT_EQ(Utf8(tvx::BuildAudioInputPart(tvx::BuildAudioCommandParts(aac), wxT("\"a.wav\""),
                                            wxString())),
              "  -i \"a.wav\" -map 0:v:0  -map 1:a:0  -c:a aac -b:a 768k");
}

// Besides the format string, each row gives the expected error text and the number recorded with
// it, which is zero when there is no error.
struct WidthRow {
    const char* name;
    int format;
    int width;
    const char* inputFormat;
    const char* error;
    int line;
};

void PrintTo(const WidthRow& c, std::ostream* os) {
    *os << c.name;
}

class AudioWidth : public testing::TestWithParam<WidthRow> {};

TEST_P(AudioWidth, ChecksTheHostSampleWidth) {
    const WidthRow& row = GetParam();
    const AudioCommandParts parts = tvx::BuildAudioCommandParts(Facts(row.format, row.width, 2));
    EXPECT_EQ(Utf8(parts.inputFormat), row.inputFormat);
    EXPECT_EQ(Utf8(parts.widthError), row.error);
    EXPECT_EQ(parts.widthErrorLine, row.line);
}

// The input format string is still built from an invalid width (width 0 gives "s0", width 5 gives
// "s40le") alongside the error. Float at width 2 keeps "f32le" but reports its own error.
INSTANTIATE_TEST_SUITE_P(
    Rows, AudioWidth,
    testing::Values(WidthRow{"U8", 1, 1, "u8", "", 0}, WidthRow{"U16", 1, 2, "u16le", "", 0},
                    WidthRow{"S24", 2, 3, "s24le", "", 0}, WidthRow{"F32", 3, 4, "f32le", "", 0},
                    WidthRow{"SignedZero", 2, 0, "s0",
                             "LaunchCompression Wrong number of bytes for audio", 819},
                    WidthRow{"SignedFive", 2, 5, "s40le",
                             "LaunchCompression Wrong number of bytes for audio", 819},
                    WidthRow{"FloatTwo", 3, 2, "f32le",
                             "LaunchCompression Float should be 4 byte per sample", 815}),
    [](const auto& info) { return std::string(info.param.name); });

// The count is frames × rateDen × sampleRate / rateNum, truncated: 100 × 1001 × 48000 / 30000 =
// 160160. A zero rate or zero frames yields 0 instead of dividing by zero.
TEST(ExpectedAudioSamples, FollowsTheFrameRateExactly) {
    EXPECT_EQ(tvx::ExpectedAudioSamples(100, 30000, 1001, 48000), 160160u);
    EXPECT_EQ(tvx::ExpectedAudioSamples(100, 60000, 2002, 48000), 160160u);
    EXPECT_EQ(tvx::ExpectedAudioSamples(1, 30000, 1001, 48000), 1601u); // 1601.6 truncated
    EXPECT_EQ(tvx::ExpectedAudioSamples(96, 24, 1, 44100), 176400u);
    EXPECT_EQ(tvx::ExpectedAudioSamples(100, 0, 1, 48000), 0u);
    EXPECT_EQ(tvx::ExpectedAudioSamples(0, 25, 1, 48000), 0u);
    // A long render at a large time base must not overflow 64 bits in between.
    EXPECT_EQ(tvx::ExpectedAudioSamples(10'000'000, 30000LL * 65536, 1001ULL * 65536, 192000),
              64064000000ULL);
}

// Silence is the format's zero level: 0x80 for unsigned 8-bit, and 0x8000 for unsigned 16-bit,
// stored low byte first. Signed and float widths are all zero bytes.
TEST(FillSilence, UnsignedRestsAtTheMidpoint) {
    unsigned char bytes[6];
    tvx::FillSilence(bytes, sizeof bytes, 1, 1);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0x80);
    tvx::FillSilence(bytes, sizeof bytes, 1, 2);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 6),
              (std::vector<unsigned char>{0, 0x80, 0, 0x80, 0, 0x80}));
    tvx::FillSilence(bytes, sizeof bytes, 2, 3);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0);
    // A 6-byte buffer is not a whole number of 4-byte samples, yet every byte is still zeroed.
    tvx::FillSilence(bytes, sizeof bytes, 3, 4);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0);
}

} // namespace
