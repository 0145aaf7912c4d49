/*
 * Pins the derivation that turns codec settings into labels, extensions, an audio description,
 * rates and capability flags, and that also rewrites a few of the settings. Derived flattens every
 * written field into one line, so each golden row compares all of them at once. Every row starts
 * from 1080p defaults, applies its changes and derives twice, and the two results must match.
 * Further tests cover the fixed text buffers, settings the derivation rewrites, long names, the
 * AAC rate rule, kinds outside the table and a null pointer.
 */
#include "core/model/DescribeCodecInfo.h"

#include "core/model/wxCodecInfo.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Everything the derivation writes, as one line, so that each golden row pins all of it.
std::string Derived(const wxCodecInfo& i) {
    // Flag names are added in the fixed order of the table below, so the expected strings must
    // list them in that same order.
    std::string flags;
    const std::pair<bool, const char*> named[] = {
        {i.lossless, "lossless"},
        {i.fullChroma, "full"},
        {i.chroma422, "422"},
        {i.isProRes, "prores"},
        {i.isProRes422, "prores422"},
        {i.isProRes4444, "prores4444"},
        {i.isH264, "h264"},
        {i.isX26x, "x26x"},
        {i.profileLocked, "locked"},
        {i.alphaCapable, "alpha"},
        {i.audioAsPcm, "pcm"},
        {i.needsRgbInput, "rgbin"},
        {i.reimportSafe, "reimport"},
        {i.sdRec601, "601"},
        {i.bt709, "709"},
        {i.interlaceCapable, "interlace"},
        {i.noAudioCodecChoice, "noaudiochoice"},
        {i.noVrChoice, "novrchoice"},
        {i.noStreamingChoice, "nostreamchoice"},
        {i.noVrMetadata, "novrmeta"},
    };
    for (const auto& [on, name] : named) {
        if (on) {
            // A space goes before every name but the first, so the line has no leading or trailing
            // space.
            flags += flags.empty() ? "" : " ";
            flags += name;
        }
    }
    // Reference rates read back in Mbps at 1920 x 1080 x 29.97.
    const double referenceMbps = i.referenceBitratePerPixel * 62145792.0 / 1024.0;
    char numbers[256];
    // The numbers print at fixed precision, so the golden strings depend on rounding. The
    // reference rate has four places, the alpha factor two, the fixed rate five and the audio rate
    // whole kbps.
    std::snprintf(numbers, sizeof numbers,
                  "family=%d prores=%d chroma=%d ref=%.4f alphaf=%.2f fixed=%.5f audio=%.0f",
                  i.codecFamily, i.proresProfile, i.chromaCode, referenceMbps, i.alphaBitrateFactor,
                  i.fixedBitrateKbps, i.audioBitrateKbps);
    // Empty text fields still keep their separators, which is why the GIF rows show two spaces
    // between bars.
    return std::string(i.summary.utf8_str()) + " | " + std::string(i.chromaName.utf8_str()) +
           " | " + std::string(i.containerExtension.utf8_str()) + "/" +
           std::string(i.outputExtension.utf8_str()) + " | " +
           std::string(i.audioDescription.utf8_str()) + " | " + numbers + " | " + flags;
}

// One golden case: a name shown on failure, the changes applied to the 1080p settings, and the
// whole Derived line expected afterwards.
struct GoldenRow {
    const char* name;
    std::function<void(wxCodecInfo&)> set;
    const char* expected;
};

// Default settings at 1920 x 1080, the size at which the golden rows' colour and reimport flags
// are read. In those rows, 576 lines switch plain H.264 to 601, and a width of 8001 drops
// reimport.
wxCodecInfo HdSettings() {
    wxCodecInfo info;
    info.width = 1920;
    info.height = 1080;
    return info;
}

// Seeded from the worked values of the derivation's description; every codec kind, container
// and rate mode appears at least once.
// clang-format off
const GoldenRow kGolden[] = {
    // Defaults: H.264, no container chosen, Quality 70.
    {"defaults", [](wxCodecInfo&) {},
     "H264 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"H.264 MP4", [](wxCodecInfo& i) { i.container = 3; },
     "H264 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace noaudiochoice"},
    {"H.264 MP4 forces AAC over stored WAVE", [](wxCodecInfo& i) { i.container = 3; i.audioCodec = 3; },
     "H264 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace noaudiochoice"},
    {"H.264 MOV with WAVE", [](wxCodecInfo& i) { i.container = 2; i.audioCodec = 3; },
     "H264 Q=70 S=5 | YUV420 | mov/mov | WAV PCM | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | h264 x26x pcm reimport 709 interlace"},
    {"H.264 MOV with AAC", [](wxCodecInfo& i) { i.container = 2; i.audioCodec = 2; },
     "H264 Q=70 S=5 | YUV420 | mov/mov | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"H.264 quality 100 Auto chroma", [](wxCodecInfo& i) { i.quality = 100; i.h264Profile = 2; },
     "H264 Lossless S=5 4:4:4 | YUV444 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=4 "
     "ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | lossless full h264 x26x locked rgbin "
     "reimport 709 interlace"},
    {"H.264 quality 99 Auto chroma", [](wxCodecInfo& i) { i.quality = 99; },
     "H264 Lossless S=5 4:2:2 | YUV422 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=3 "
     "ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | lossless 422 h264 x26x locked rgbin "
     "reimport 709 interlace"},
    {"H.265 quality 99 chroma 4:2:0", [](wxCodecInfo& i) { i.codecKind = 3; i.quality = 99; i.chroma = 2; },
     "H265 Lossless S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | lossless x26x reimport 709 interlace"},
    {"H.264 chroma 4:2:2 Main", [](wxCodecInfo& i) { i.chroma = 3; i.h264Profile = 2; },
     "H264 Q=70 S=5 4:2:2, Main | YUV422 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=3 "
     "ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | 422 h264 x26x locked rgbin reimport 709 "
     "interlace"},
    {"H.264 Baseline 10 bit full range", [](wxCodecInfo& i) { i.h264Profile = 1; i.bitDepth = 2; i.colorRange = 2; },
     "H264 Q=70 S=5 10bpc Full, Baseline | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 "
     "chroma=2 ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x locked rgbin 709 "
     "interlace"},
    {"H.264 full range only", [](wxCodecInfo& i) { i.colorRange = 2; },
     "H264 Q=70 S=5 Full | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 "
     "ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x rgbin 709 interlace"},
    {"H.264 at 576 lines", [](wxCodecInfo& i) { i.height = 576; },
     "H264 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 601 interlace"},
    {"H.265 at 576 lines keeps BT.709", [](wxCodecInfo& i) { i.codecKind = 3; i.height = 576; i.h264Profile = 2; },
     "H265 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | x26x reimport 709 interlace"},
    {"H.264 wider than 8000", [](wxCodecInfo& i) { i.width = 8001; },
     "H264 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x 709 interlace"},
    {"H.264 bit rate 4", [](wxCodecInfo& i) { i.rateMode = 2; },
     "H264 4.0 Mbps S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=3906.25000 audio=256 | h264 x26x reimport 709 interlace"},
    {"H.264 bit rate 0.05", [](wxCodecInfo& i) { i.rateMode = 2; i.bitrateMbps = 0.05; },
     "H264 0.050 Mbps S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 "
     "ref=0.0000 alphaf=1.00 fixed=48.82812 audio=256 | h264 x26x reimport 709 interlace"},
    {"H.264 bit rate 0.5", [](wxCodecInfo& i) { i.rateMode = 2; i.bitrateMbps = 0.5; },
     "H264 0.50 Mbps S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 "
     "ref=0.0000 alphaf=1.00 fixed=488.28125 audio=256 | h264 x26x reimport 709 interlace"},
    {"H.265 bit rate 50", [](wxCodecInfo& i) { i.codecKind = 3; i.rateMode = 2; i.bitrateMbps = 50; },
     "H265 50 Mbps S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=48828.12500 audio=256 | x26x reimport 709 interlace"},
    {"file size 0.05 GB", [](wxCodecInfo& i) { i.rateMode = 3; i.fileSizeGB = 0.05; },
     "H264 50.0 MB S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"file size 0.7 GB", [](wxCodecInfo& i) { i.rateMode = 3; },
     "H264 700 MB S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"file size 12.5 GB", [](wxCodecInfo& i) { i.rateMode = 3; i.fileSizeGB = 12.5; },
     "H264 12.5 GB S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"file size 150 GB", [](wxCodecInfo& i) { i.rateMode = 3; i.fileSizeGB = 150; },
     "H264 150 GB S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"H.264 RGB quality Auto chroma", [](wxCodecInfo& i) { i.codecKind = 2; },
     "H264 RGB Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x locked"},
    {"H.264 RGB quality 100 is not lossless", [](wxCodecInfo& i) { i.codecKind = 2; i.quality = 100; },
     "H264 RGB Q=100 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 "
     "ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x locked"},
    {"H.264 RGB bit rate", [](wxCodecInfo& i) { i.codecKind = 2; i.rateMode = 2; },
     "H264 RGB 4.0 Mbps S=5 RGB | RGB | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=1 "
     "ref=0.0000 alphaf=1.00 fixed=3906.25000 audio=256 | full h264 x26x locked rgbin"},
    {"H.264 YouTube MOV", [](wxCodecInfo& i) { i.codecKind = 14; i.container = 2; i.rateMode = 2; i.tune = 3; i.h264Profile = 1; },
     "H264 YouTube S=5 | YUV420 | mov/mov | WAV PCM | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | h264 x26x pcm 709"},
    {"H.264 YouTube container 4", [](wxCodecInfo& i) { i.codecKind = 14; i.container = 4; },
     "H264 YouTube S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x 709"},
    {"H.265 VR360-LR streaming", [](wxCodecInfo& i) { i.codecKind = 3; i.vrMode = 4; i.streaming = true; },
     "H265 Q=70 S=5, Streaming VR360-LR | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 "
     "chroma=2 ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | x26x reimport 709 interlace"},
    {"H.265 VR mode 2 adds nothing", [](wxCodecInfo& i) { i.codecKind = 3; i.vrMode = 2; },
     "H265 Q=70 S=5 | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | x26x reimport 709 interlace"},
    {"H.264 VR180-TB", [](wxCodecInfo& i) { i.vrMode = 8; },
     "H264 Q=70 S=5 VR180-TB | YUV420 | mp4/mp4 | AAC 256k | family=1 prores=-1 chroma=2 "
     "ref=0.0000 alphaf=1.00 fixed=0.00000 audio=256 | h264 x26x reimport 709 interlace"},
    {"ProRes 422 Proxy", [](wxCodecInfo& i) { i.codecKind = 4; i.container = 2; },
     "ProRes Proxy | YUV422 | mov/mov | WAV PCM | family=2 prores=0 chroma=3 ref=60.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | 422 prores prores422 pcm reimport 709 interlace"},
    {"ProRes 422 LT bit rate mode", [](wxCodecInfo& i) { i.codecKind = 5; i.rateMode = 2; },
     "ProRes LT | YUV422 | mov/mov | WAV PCM | family=2 prores=1 chroma=3 ref=107.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | 422 prores prores422 pcm reimport 709 interlace"},
    {"ProRes 422 Standard MOV with AAC stays PCM", [](wxCodecInfo& i) { i.codecKind = 6; i.container = 2; i.audioCodec = 2; },
     "ProRes Standard | YUV422 | mov/mov | WAV PCM | family=2 prores=2 chroma=3 ref=158.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | 422 prores prores422 pcm reimport 709 interlace"},
    {"ProRes 422 HQ streaming", [](wxCodecInfo& i) { i.codecKind = 7; i.streaming = true; },
     "ProRes HQ, Streaming | YUV422 | mov/mov | WAV PCM | family=2 prores=3 chroma=3 "
     "ref=214.0000 alphaf=1.00 fixed=0.00000 audio=1300 | 422 prores prores422 pcm reimport 709 "
     "interlace"},
    {"ProRes 422 Ultra", [](wxCodecInfo& i) { i.codecKind = 13; },
     "ProRes Ultra | YUV422 | mov/mov | WAV PCM | family=2 prores=3 chroma=3 ref=285.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | 422 prores prores422 pcm reimport 709 interlace"},
    {"ProRes 4444", [](wxCodecInfo& i) { i.codecKind = 8; },
     "ProRes 4444 A16 | YUV444 | mov/mov | WAV PCM | family=2 prores=4 chroma=4 ref=340.0000 "
     "alphaf=1.80 fixed=0.00000 audio=1300 | full prores prores4444 alpha pcm reimport 709 "
     "interlace"},
    {"ProRes 4444 Light", [](wxCodecInfo& i) { i.codecKind = 11; },
     "ProRes 4444 Light A16 | YUV444 | mov/mov | WAV PCM | family=2 prores=4 chroma=4 "
     "ref=205.0000 alphaf=2.00 fixed=0.00000 audio=1300 | full prores prores4444 alpha pcm "
     "reimport 709 interlace"},
    {"ProRes 4444 XQ 8-bit alpha", [](wxCodecInfo& i) { i.codecKind = 12; i.alphaDepth8 = true; },
     "ProRes 4444 XQ A8 | YUV444 | mov/mov | WAV PCM | family=2 prores=5 chroma=4 ref=460.0000 "
     "alphaf=1.60 fixed=0.00000 audio=1300 | full prores prores4444 alpha pcm reimport 709 "
     "interlace"},
    {"ProRes in MP4 takes AAC", [](wxCodecInfo& i) { i.codecKind = 7; i.container = 3; i.speed = 8; },
     "ProRes HQ | YUV422 | mp4/mp4 | AAC 256k | family=2 prores=3 chroma=3 ref=214.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | 422 prores prores422 reimport 709 interlace "
     "noaudiochoice"},
    {"Hap Squish without Snappy", [](wxCodecInfo& i) { i.codecKind = 9; i.hapDxtEncoder = 1; i.hapSnappy = false; i.hapChunks = 4; },
     "Hap Squish No Snappy | RGB | mov/mov | WAV PCM | family=3 prores=-1 chroma=1 "
     "ref=246.0000 alphaf=2.00 fixed=0.00000 audio=1300 | full alpha pcm reimport noaudiochoice"},
    {"Hap ffmpeg encoder with 4 chunks", [](wxCodecInfo& i) { i.codecKind = 9; i.hapChunks = 4; },
     "Hap 4C | RGB | mov/mov | WAV PCM | family=3 prores=-1 chroma=1 ref=175.7424 alphaf=2.00 "
     "fixed=0.00000 audio=1300 | full alpha pcm reimport noaudiochoice"},
    {"Hap preview encoder", [](wxCodecInfo& i) { i.codecKind = 9; i.hapDxtEncoder = 3; i.container = 2; },
     "Hap Preview | RGB | mov/mov | WAV PCM | family=3 prores=-1 chroma=1 ref=164.5248 "
     "alphaf=2.00 fixed=0.00000 audio=1300 | full alpha pcm reimport noaudiochoice"},
    {"Hap Q", [](wxCodecInfo& i) { i.codecKind = 10; i.hapDxtEncoder = 3; },
     "Hap Q | RGB | mov/mov | WAV PCM | family=3 prores=-1 chroma=1 ref=373.9200 alphaf=1.50 "
     "fixed=0.00000 audio=1300 | full alpha pcm reimport noaudiochoice"},
    {"Hap Q without Snappy", [](wxCodecInfo& i) { i.codecKind = 10; i.hapSnappy = false; i.hapChunks = 2; },
     "Hap Q No Snappy | RGB | mov/mov | WAV PCM | family=3 prores=-1 chroma=1 ref=492.0000 "
     "alphaf=1.50 fixed=0.00000 audio=1300 | full alpha pcm reimport noaudiochoice"},
    {"GIF, no streaming and no VR", [](wxCodecInfo& i) { i.codecKind = 15; i.streaming = true; i.vrMode = 4; i.audioExported = true; },
     "GIF D100% Q100% |  | mov/gif | WAV PCM | family=0 prores=-1 chroma=0 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=1300 | full pcm reimport 709 noaudiochoice novrchoice "
     "nostreamchoice novrmeta"},
    {"GIF in MP4, smallest steps", [](wxCodecInfo& i) { i.codecKind = 15; i.container = 3; i.gifDownscaleStep = 0; i.gifColorsStep = 1; },
     "GIF D10% Q15% |  | mp4/gif | AAC 256k | family=0 prores=-1 chroma=0 ref=0.0000 "
     "alphaf=1.00 fixed=0.00000 audio=256 | full reimport 709 noaudiochoice novrchoice "
     "nostreamchoice novrmeta"},
};
// clang-format on

} // namespace

// The table encodes several container rules. Container 3 writes mp4 and forces AAC with no audio
// choice. Container 2 writes mov and takes WAVE as PCM at 1300 kbps. Kinds in family 2 stay PCM in
// mov even when AAC is chosen. For VR, mode 4 with streaming adds ", Streaming VR360-LR", mode 2
// adds nothing and mode 8 adds VR180-TB.
TEST(DescribeCodecInfo, GoldenTable) {
    // GIF rows leave the chroma name empty and pair the container extension with gif. They also
    // mark the audio, VR and streaming choices as unavailable, whatever was set. The smallest
    // downscale and colour steps read D10% Q15%.
    for (const GoldenRow& row : kGolden) {
        // Hap rows show the encoder and chunk settings moving the reference rate. Four chunks with
        // the default encoder read 175.7424, the preview encoder 164.5248, Hap Q 373.9200, and Hap
        // Q without Snappy 492.0000.
        wxCodecInfo info = HdSettings();
        // Rate labels vary in precision with magnitude: 4 Mbps prints 4.0, 0.5 prints 0.50, 0.05
        // prints 0.050 and 50 prints 50. File sizes below 1 GB print in MB, so 0.05 GB reads 50.0
        // MB and 0.7 GB reads 700 MB.
        row.set(info);
        // In bit rate mode the fixed rate is Mbps x 1000000 / 1024 kbps. So 4 gives 3906.25, and
        // 0.05 gives 48.828125, printed as 48.82812.
        DescribeCodecInfo(&info);
        // Under Auto chroma, quality 99 gives lossless 4:2:2, and quality 100 with profile 2 gives
        // lossless 4:4:4. Kind 2 instead stays 4:2:0 and is not lossless at quality 100; only bit
        // rate mode switches it to RGB input with chroma code 1.
        EXPECT_EQ(Derived(info), row.expected) << row.name;

        // A second derivation changes nothing.
        const std::string first = Derived(info);
        // The description is copied out because the second derivation rewrites the fixed buffer,
        // and it must reproduce the text byte for byte.
        const std::string description = info.descriptionText;
        DescribeCodecInfo(&info);
        EXPECT_EQ(Derived(info), first) << row.name << " (second derivation)";
        EXPECT_EQ(std::string(info.descriptionText), description) << row.name;
    }
}

TEST(DescribeCodecInfo, DescriptionAndFixedBuffers) {
    wxCodecInfo info = HdSettings();
    info.container = 3;
    info.nameSuffix = "_marker";
    DescribeCodecInfo(&info);
    // The description joins three lines: the summary, the audio description, and the product name
    // with its version.
    EXPECT_STREQ(info.descriptionText, "H264 Q=70 S=5\nAAC 256k\nTessavox v1.12.2");
    EXPECT_STREQ(info.summaryText, "H264 Q=70 S=5");
    EXPECT_STREQ(info.productNameText, "Tessavox");
    EXPECT_EQ(info.codecLongName, "H264");
    // The derivation clears any name suffix it is handed.
    EXPECT_TRUE(info.nameSuffix.empty());
}

TEST(DescribeCodecInfo, CodecSideEffectsOnSettings) {
    wxCodecInfo info = HdSettings();
    info.codecKind = 14;
    info.tune = 4;
    info.h264Profile = 1;
    DescribeCodecInfo(&info);
    // Kind 14 rewrites tune to 1 and the profile to 3, whatever values were set before.
    EXPECT_EQ(info.tune, 1);
    EXPECT_EQ(info.h264Profile, 3);

    info = HdSettings();
    info.container = 3;
    info.audioCodec = 3;
    DescribeCodecInfo(&info);
    // An mp4 container turns a stored WAVE choice (3) into AAC (2) in the settings themselves, not
    // only in the labels.
    EXPECT_EQ(info.audioCodec, 2);

    info = HdSettings();
    info.codecKind = 15;
    info.audioExported = true;
    DescribeCodecInfo(&info);
    // A GIF output clears the audio-export setting.
    EXPECT_FALSE(info.audioExported);
}

TEST(DescribeCodecInfo, LongNamesFollowTheCodecTable) {
    const struct {
        int32_t kind;
        const char* longName;
    } rows[] = {{4, "Apple ProRes 422 (Proxy)"}, {6, "Apple ProRes 422"},
                {11, "Apple ProRes 4444"},       {12, "Apple ProRes 4444 XQ"},
                {13, "Apple ProRes 422 (HQ)"},   {15, "GIF"}};
    for (const auto& row : rows) {
        wxCodecInfo info = HdSettings();
        info.codecKind = row.kind;
        DescribeCodecInfo(&info);
        // Each kind's long name is pinned on its own, separately from the summary labels that the
        // golden rows check.
        EXPECT_EQ(info.codecLongName, row.longName) << row.kind;
    }
}

TEST(DescribeCodecInfo, AacRateFollowsSpeedForX26xOnly) {
    // With no rate set, kinds 1, 3 and 14 take their AAC rate from speed. Speeds 0 and 1 give
    // 384k, 2 and 4 give 320k, 5 gives 256k, 6 gives 232k, 7 gives 216k and 8 gives 192k. A set
    // audioKbps, such as 160 or 96, always wins. Kind 7 stays at 256k whatever its speed.
    const struct {
        int32_t kind;
        uint64_t speed;
        uint64_t audioKbps;
        const char* description;
    } rows[] = {
        {1, 0, 0, "AAC 384k"}, {1, 1, 0, "AAC 384k"},  {1, 2, 0, "AAC 320k"},
        {3, 4, 0, "AAC 320k"}, {1, 5, 0, "AAC 256k"},  {1, 6, 0, "AAC 232k"},
        {1, 7, 0, "AAC 216k"}, {14, 8, 0, "AAC 192k"}, {1, 8, 160, "AAC 160k"},
        {7, 8, 0, "AAC 256k"}, {7, 0, 96, "AAC 96k"},
    };
    for (const auto& row : rows) {
        wxCodecInfo info = HdSettings();
        info.codecKind = row.kind;
        // Container 3 makes AAC the audio codec being described.
        info.container = 3;
        info.speed = row.speed;
        info.audioKbps = row.audioKbps;
        DescribeCodecInfo(&info);
        EXPECT_EQ(info.audioDescription, row.description) << row.kind << " speed " << row.speed;
    }
}

TEST(DescribeCodecInfo, KindOutsideTheTableOnlyResetsCapabilities) {
    // 0 and -1 lie below the kinds the golden rows use, and 16 lies above them.
    for (const int32_t kind : {0, 16, -1}) {
        wxCodecInfo info = HdSettings();
        // A Hap derivation first fills every field, so the later pass can be shown to leave those
        // fields alone.
        info.codecKind = 9;
        DescribeCodecInfo(&info);
        const std::string before = Derived(info);
        const std::string summaryText = info.summaryText;

        info.codecKind = kind;
        info.nameSuffix = "x";
        DescribeCodecInfo(&info);
        EXPECT_TRUE(info.nameSuffix.empty());
        // Alpha and no-audio-choice are cleared and interlace is set: the reset values of the
        // capability flags.
        EXPECT_FALSE(info.alphaCapable);
        EXPECT_FALSE(info.noAudioCodecChoice);
        EXPECT_TRUE(info.interlaceCapable);
        EXPECT_EQ(std::string(info.summaryText), summaryText);
        // Everything but the capability flags is as the previous derivation left it.
        EXPECT_EQ(Derived(info),
                  "Hap | RGB | mov/mov | WAV PCM | family=3 prores=-1 chroma=1 ref=175.7424 "
                  "alphaf=2.00 fixed=0.00000 audio=1300 | full pcm reimport interlace")
            << kind;
        EXPECT_NE(before, Derived(info));
    }
}

TEST(DescribeCodecInfo, NullIsIgnored) {
    // A null pointer must simply return.
    DescribeCodecInfo(nullptr);
}
