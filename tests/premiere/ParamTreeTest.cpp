// The exporter's parameter tree as the host stores it: order, parents, types, ranges, defaults,
// names, tooltips and value lists (the frame rates computed from the host's time base).

#include "tests/shared/ExporterTestSupport.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace tvx::test::exporter {
namespace {

// A source of 0 x 0 (the defaults take over), 29.97 fps, D1 aspect, lower field first, 5.1 at
// 44.1 kHz, in a time base of 705,600,000 ticks a second.
constexpr const char* kGoldenTree =
    "group ADBEVideoTabGroup parent=ADBETopParamGroup name=\"Video Settings\" flags=0,0,0\n"
    "group ADBEVideoCodecGroup parent=ADBEVideoTabGroup name=\"Tessavox Settings\" flags=0,0,0\n"
    "param ADBEVideoCodecPrefsButton parent=ADBEVideoCodecGroup type=7 flags=0 arb=264 disabled=0 "
    "hidden=0 name=\"Open Tessavox Settings\" tooltip=\"Pops up the Tessavox settings window: "
    "configure all codec parameters, change the global settings and find more information on the "
    "About page.\"\n"
    "param ADBEVideoCodec parent=ADBEVideoCodecGroup type=2 flags=0 min=0 max=0 value=2 disabled=0 "
    "hidden=0 name=\"Format\" tooltip=\"Container format, MP4 is for MPEG, MOV for Quicktime "
    "compatible files (independent from Quicktime Player !)\"\n"
    "  value 1 \"MP4\"\n"
    "  value 2 \"MOV (Quicktime)\"\n"
    "param ADBEOvRenderExtExtension parent=ADBEVideoCodecGroup type=1 flags=0 min=0 max=0 value=0 "
    "disabled=0 hidden=0 name=\"Rename from *.ext (FASTER FOR HUGE RENDERS)\"\n"
    "param ADBEOvRenderAlpha parent=ADBEVideoCodecGroup type=1 flags=0 min=0 max=0 value=0 "
    "disabled=1 hidden=0 name=\"Export Alpha Channel\"\n"
    "group ADBEBasicVideoGroup parent=ADBEVideoTabGroup name=\"Video Settings\" flags=0,0,0\n"
    "group ADBEOvVideoSubResolutionsButtons parent=ADBEVideoTabGroup name=\"Quick Sub "
    "Resolutions\" flags=0,0,1\n"
    "param ADBEVideoWidth parent=ADBEBasicVideoGroup type=2 flags=0 min=16 max=16384 value=1920 "
    "disabled=0 hidden=0 name=\"Width\"\n"
    "param ADBEVideoHeight parent=ADBEBasicVideoGroup type=2 flags=0 min=16 max=16384 value=1080 "
    "disabled=0 hidden=0 name=\"Height\"\n"
    "param ADBEOvVideoResolutionButton1 parent=ADBEOvVideoSubResolutionsButtons type=7 flags=0 "
    "arb=0 disabled=0 hidden=0 name=\"Set Resolution to Full 1/1\"\n"
    "param ADBEOvVideoResolutionButton2 parent=ADBEOvVideoSubResolutionsButtons type=7 flags=0 "
    "arb=0 disabled=0 hidden=0 name=\"Set Resolution to One Half 1/2\"\n"
    "param ADBEOvVideoResolutionButton4 parent=ADBEOvVideoSubResolutionsButtons type=7 flags=0 "
    "arb=0 disabled=0 hidden=0 name=\"Set Resolution to One Quarter 1/4\"\n"
    "param ADBEOvVideoResolutionButton8 parent=ADBEOvVideoSubResolutionsButtons type=7 flags=0 "
    "arb=0 disabled=0 hidden=0 name=\"Set Resolution to One Eighth 1/8\"\n"
    "param ADBEVideoFPS parent=ADBEBasicVideoGroup type=4 flags=0 min=1 max=705600000 "
    "value=23543520 disabled=0 hidden=0 name=\"Frame Rate (fps)\"\n"
    "  value 705600000 \"Custom\"\n"
    "  value 70560000 \"10\"\n"
    "  value 47040000 \"15\"\n"
    "  value 44100000 \"16\"\n"
    "  value 39200000 \"18\"\n"
    "  value 29429400 \"23.976\"\n"
    "  value 29400000 \"24\"\n"
    "  value 28224000 \"25 (PAL)\"\n"
    "  value 23543520 \"29.97 (NTSC)\"\n"
    "  value 23520000 \"30\"\n"
    "  value 14112000 \"50\"\n"
    "  value 11771760 \"59.94\"\n"
    "  value 11760000 \"60\"\n"
    "param ADBEOvCustomFPS parent=ADBEBasicVideoGroup type=2 flags=0 min=1 max=999 value=48 "
    "disabled=1 hidden=0 name=\"Custom (fps)\"\n"
    "param ADBEVideoAspect parent=ADBEBasicVideoGroup type=11 flags=0 min=1/1 max=2048/2048 "
    "value=10/11 disabled=0 hidden=0 name=\"Pixel Aspect Ratio\"\n"
    "  value 1/1 \"1.0 - Square pixels\"\n"
    "  value 10/11 \"0.9091 - D1/DV NTSC\"\n"
    "  value 40/33 \"1.2121 - D1/DV NTSC Widescreen 16:9\"\n"
    "  value 768/702 \"1.0940 - D1/DV PAL\"\n"
    "  value 1024/702 \"1.4587 - D1/DV PAL Widescreen 16:9\"\n"
    "  value 2/1 \"2.0 - Anamorphic 2:1\"\n"
    "  value 4/3 \"1.3333 - HD Anamorphic 1080\"\n"
    "  value 3/2 \"1.5 - DVCPRO HD\"\n"
    "param ADBEVideoFieldType parent=ADBEBasicVideoGroup type=2 flags=0 min=0 max=0 value=2 "
    "disabled=0 hidden=0 name=\"Field Type\"\n"
    "  value 0 \"None (Progressive)\"\n"
    "  value 1 \"Upper First\"\n"
    "  value 2 \"Lower First\"\n"
    "group ADBEAudioTabGroup parent=ADBETopParamGroup name=\"Audio Settings\" flags=0,0,0\n"
    "group ADBEBasicAudioGroup parent=ADBEAudioTabGroup name=\"Audio Settings\" flags=0,0,0\n"
    "param ADBEAudioNumChannels parent=ADBEBasicAudioGroup type=2 flags=0 min=0 max=0 value=3 "
    "disabled=0 hidden=0 name=\"Channels Layout\"\n"
    "  value 1 \"Mono\"\n"
    "  value 2 \"Stereo\"\n"
    "  value 4 \"4.0 Ambisonic (WYXZ)\"\n"
    "  value 17 \"4.0 Ambisonic (WYZX)\"\n"
    "  value 3 \"5.1 Default SMPTE (L R C LFE Ls Rs)\"\n"
    "  value 18 \"5.1 Film (L C R Ls Rs LFE)\"\n"
    "  value 14 \"All : One Multi-Channel Track\"\n"
    "  value 16 \"All : Individuals Mono Tracks\"\n"
    "  value 15 \"All : Individuals Stereo Tracks\"\n"
    "param ADBEOvAudioDepth parent=ADBEBasicAudioGroup type=2 flags=0 min=0 max=0 value=1 "
    "disabled=0 hidden=0 name=\"Bit Depth\"\n"
    "  value 1 \"16 bit\"\n"
    "  value 2 \"24 bit\"\n"
    "  value 3 \"32 bit (Float)\"\n"
    "param ADBEAudioRatePerSecond parent=ADBEBasicAudioGroup type=3 flags=0 min=0 max=0 "
    "value=44100 disabled=0 hidden=0 name=\"Sample Rate\"\n"
    "  value 8000 \"8000 Hz\"\n"
    "  value 16000 \"16000 Hz\"\n"
    "  value 32000 \"32000 Hz\"\n"
    "  value 44100 \"44100 Hz\"\n"
    "  value 48000 \"48000 Hz\"\n"
    "  value 96000 \"96000 Hz\"\n";

// Runs the host program from TVX_BIN_DIR through the shell and collects all of its standard
// output. The arguments are pasted in unquoted, so each must be a plain word. The status is
// pclose's wait status, which is 0 only on a normal zero exit, or -1 if popen failed.
std::string RunHost(const std::string& arguments, int& status) {
    const std::string command = std::string(TVX_BIN_DIR) + "/tvx-ppro-host " + arguments;
    // The pclose deleter closes the pipe even if an append throws partway through the read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer;
    size_t n = 0;
    // fread returns 0 at end of file or on error, which ends the loop; a null pipe skips it.
    while (pipe && (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        out.append(buffer.data(), n);
    }
    // release() takes the pipe from the unique_ptr so pclose runs once here, not again in the
    // deleter.
    status = pipe ? pclose(pipe.release()) : -1;
    return out;
}

// The dump is compared byte for byte, so any change in order, identifiers, spacing or text fails.
// The default frame rate there is 705,600,000 / 30000 × 1001 = 23,543,520 ticks.
TEST(ParamTreeTest, HostProgramDumpsTheGoldenTree) {
    int status = -1;
    const std::string dump =
        RunHost("--print-params --ticks-per-second 705600000 --width 0 --height 0 "
                "--fps 30000/1001 --par 10/11 --field-type 2 --audio 6 --audio-rate 44100",
                status);
    // A nonzero status also covers a host that ran but reported unbalanced suites or memory.
    EXPECT_EQ(status, 0) << "the host found the run unbalanced or failed";
    EXPECT_EQ(dump, kGoldenTree);
}

TEST(ParamTreeTest, FrameRateListFollowsTheHostTimeBase) {
    // The common time base: every listed rate divides it, and 29.97 is (T / 30000) * 1001.
    auto options = PluginOptions();
    const ppro::PrTime t = pprohost::kDefaultTicksPerSecond;
    pprohost::PproHost host(options);
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    ASSERT_EQ(host.BeginInstance(), 0);
    host.GenerateDefaultParams();
    host.PostProcessParams();
    const auto* fps = host.Params().Find(ppro::kParamVideoFPS);
    ASSERT_NE(fps, nullptr);
    // Thirteen entries: Custom at index 0, whose value is a whole second t, then twelve rates,
    // with 29.97 at index 8.
    ASSERT_EQ(fps->valueList.size(), 13u);
    EXPECT_EQ(fps->valueList[0].first.timeValue, t);
    EXPECT_EQ(fps->valueList[8].first.timeValue, t / 30000 * 1001);
    EXPECT_EQ(fps->values.rangeMax.timeValue, t);
    // The default here is one twenty-fourth of a second of ticks.
    EXPECT_EQ(fps->values.value.timeValue, t / 24);
    // Post-processing again (the host reloads) clears each list before filling it.
    host.PostProcessParams();
    // Had the lists been appended to instead, these counts would double to 26 and 18. The version
    // stays 2, and the definitions were ended only once.
    EXPECT_EQ(host.Params().Find(ppro::kParamVideoFPS)->valueList.size(), 13u);
    EXPECT_EQ(host.Params().Find(ppro::kParamAudioNumChannels)->valueList.size(), 9u);
    EXPECT_EQ(host.Params().paramsVersion, 2);
    EXPECT_EQ(host.Params().endDefinitionsCalls, 1);
    // The instance is ended before the ledger is checked, so the suites and blocks it held are
    // counted as released.
    host.EndInstance();
    EXPECT_TRUE(host.BalanceProblems().empty());
}

} // namespace
} // namespace tvx::test::exporter
