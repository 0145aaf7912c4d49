// The preset summary and the output-settings answer, through the exporter's handlers and the
// test host's parameter store.

#include "ExportTestSupport.h"
#include "core/host/ExportSession.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"
#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "premiere/ExportInfos.h"

#include <cstring>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

struct Summaries {
    std::string video, audio, bitrate;
};

class ParamSummaryTest : public InstanceFixture {
protected:
    Summaries Summarise(bool audio) {
        ParamSummaryRec rec{};
        rec.exporterID = host->ExporterID();
        rec.privateData = instance;
        rec.exportAudio = audio ? 1 : 0;
        EXPECT_EQ(exSDKGetParamSummary(&rec), 0);
        // The summary builds an export session from the current parameters and must release it
        // before it returns. Each text field is read only up to kTextChars UTF-16 units before it
        // is converted to UTF-8, so the tests compare plain strings.
        EXPECT_FALSE(instance->session) << "the summary frees what it filled";
        auto text = [](const char16_t* t) { return Utf16ToUtf8(BoundedUtf16(t, kTextChars)); };
        return {text(rec.videoSummary), text(rec.audioSummary), text(rec.bitrateSummary)};
    }

    // The derived settings the summary is made from.
    wxCodecInfo Derived(bool audio) {
        // FillExportInfos builds instance->session from the current parameters. The info is copied
        // out before FreeExportInfos releases that session, so the returned value outlives it.
        FillExportInfos(*instance, host->ExporterID(), true, audio, false);
        wxCodecInfo info = *instance->session->info;
        FreeExportInfos(*instance);
        return info;
    }

    // The bitrate field is preset to a sentinel, -7 by default, so a test can tell an estimate the
    // exporter wrote from a field it left as the host passed it. Every call must return 0.
    QueryOutputSettingsRec Query(bool audio, int32 bitrateBefore = -7) {
        QueryOutputSettingsRec rec{};
        rec.exporterID = host->ExporterID();
        rec.privateData = instance;
        rec.inExportAudio = audio ? 1 : 0;
        rec.outBitratePerSecond = bitrateBefore;
        EXPECT_EQ(exSDKQueryOutputSettings(&rec), 0);
        return rec;
    }
};

// One row of the video summary table. The expected string is the whole video summary, including
// its double space where no field marker is shown and its trailing space.
struct VideoCase {
    const char* name;
    std::int64_t fpsNum, fpsDen;
    int width, height;
    const char* aspect; // the ADBEVideoAspect value
    int fieldType;
    int codec;
    const char* expected;
};

void PrintTo(const VideoCase& c, std::ostream* os) {
    *os << c.name;
}

class VideoSummaryTest : public ParamSummaryTest,
                         public ::testing::WithParamInterface<VideoCase> {};

// Source rate and size are host options, so they must be set before Start. Aspect, field type and
// codec kind live in the stored parameters and record, so they are set after it.
TEST_P(VideoSummaryTest, ShowsSizeFieldsRateAndAspect) {
    const VideoCase& c = GetParam();
    auto options = PluginOptions();
    options.source.fpsNum = c.fpsNum;
    options.source.fpsDen = c.fpsDen;
    options.source.width = c.width;
    options.source.height = c.height;
    Start(options);
    SetValue(kParamVideoAspect, c.aspect);
    SetValue(kParamVideoFieldType, std::to_string(c.fieldType));
    SetRecordSlot(tvxOS::SlotCodecKind, std::uint64_t(c.codec));
    EXPECT_EQ(Summarise(true).video, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoSummaryTest,
    ::testing::Values(VideoCase{"Progressive24", 24, 1, 1920, 1080, "1/1", 0, 7,
                                "1920 x 1080  @ 24 fps (1.0) "},
                      VideoCase{"NtscInterlacedProRes", 30000, 1001, 720, 486, "10/11", 1, 7,
                                "720 x 486 i @ 29.97 fps (0.91) "},
                      VideoCase{"PalAspectTwoDecimals", 25, 1, 720, 576, "768/702", 0, 7,
                                "720 x 576  @ 25 fps (1.09) "},
                      VideoCase{"FieldTypeOnProgressiveOnlyCodec", 25, 1, 640, 360, "1/1", 2, 9,
                                "640 x 360  @ 25 fps (1.0) "},
                      VideoCase{"Rate5994", 60000, 1001, 1280, 720, "2/1", 0, 1,
                                "1280 x 720  @ 59.94 fps (2.0) "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParamSummaryTest, AudioSummaryNamesHostDescriptionRateLayoutAndDepth) {
    Start();
    SetValue(kParamAudioNumChannels, "18");
    SetValue(kParamAudioDepth, "2");
    SetValue(kParamAudioRatePerSecond, "44100");
    const wxCodecInfo info = Derived(true);
    EXPECT_EQ(Summarise(true).audio,
              "Audio :  " + info.audioDescription.utf8_string() + " 44.1 kHz 5.1 (Film) 24 bit");
}

// With the media encoder's app code, the "Audio : " prefix is gone but one leading space stays.
// With only depth 3 set, the defaults give 48.0 kHz stereo, and depth 3 reads as "32 bit (Float)".
TEST_F(ParamSummaryTest, MediaEncoderAudioSummaryHasNoPrefix) {
    auto options = PluginOptions();
    options.appCode = kAppMediaEncoder;
    Start(options);
    SetValue(kParamAudioDepth, "3");
    const wxCodecInfo info = Derived(true);
    EXPECT_EQ(Summarise(true).audio,
              " " + info.audioDescription.utf8_string() + " 48.0 kHz Stereo 32 bit (Float)");
}

TEST_F(ParamSummaryTest, WithoutAudioTheRateIsZeroAndTheLastLayoutStays) {
    Start();
    SetValue(kParamAudioNumChannels, "18");
    SetValue(kParamAudioDepth, "3");
    // The first summary with audio makes the instance remember the layout and depth. The later
    // summary without audio shows 0.0 kHz but keeps those remembered values.
    Summarise(true);
    const wxCodecInfo info = Derived(false);
    EXPECT_EQ(Summarise(false).audio, "Audio :  " + info.audioDescription.utf8_string() +
                                          " 0.0 kHz 5.1 (Film) 32 bit (Float)");
    // An instance that never read its audio knows no layout and no depth.
    instance->channelLayout = 0;
    // A zero layout reads as "Unknown channel type" and a zero depth falls back to "16 bit".
    instance->audioDepth = 0;
    EXPECT_EQ(Summarise(false).audio, "Audio :  " + info.audioDescription.utf8_string() +
                                          " 0.0 kHz Unknown channel type 16 bit");
}

// The alpha switch counts only when the derived settings turn exportAlpha on, as they must for
// codec 8. ", BT709" is appended only when the derived bt709 flag is set, so the expectation
// follows that flag rather than fixing it.
TEST_F(ParamSummaryTest, BitrateSummaryAddsAlphaAndBt709) {
    auto options = PluginOptions();
    options.source.width = 1920;
    options.source.height = 1080;
    Start(options);
    SetRecordSlot(tvxOS::SlotCodecKind, 8); // ProRes 4444 can carry alpha
    SetValue(kParamRenderAlpha, "1");
    const wxCodecInfo info = Derived(true);
    ASSERT_TRUE(info.exportAlpha);
    std::string expected = info.summary.utf8_string() + " + Alpha";
    if (info.bt709) {
        expected += ", BT709";
    }
    EXPECT_EQ(Summarise(true).bitrate, expected);
}

// Without the parameter suite, the summary still returns 0 but writes nothing; the 'x' placed in
// the video text survives. The output-settings query instead fails with kResultNoParamSuite. The
// suite pointer is put back at the end.
TEST_F(ParamSummaryTest, SummaryWithoutParameterSuiteWritesNothing) {
    auto options = PluginOptions();
    Start(options);
    const auto* saved = instance->suites.param;
    instance->suites.param = nullptr;
    ParamSummaryRec rec{};
    rec.exporterID = host->ExporterID();
    rec.privateData = instance;
    rec.videoSummary[0] = u'x';
    EXPECT_EQ(exSDKGetParamSummary(&rec), 0);
    EXPECT_EQ(rec.videoSummary[0], u'x');
    QueryOutputSettingsRec query{};
    query.exporterID = host->ExporterID();
    query.privateData = instance;
    EXPECT_EQ(exSDKQueryOutputSettings(&query), kResultNoParamSuite);
    instance->suites.param = saved;
}

TEST_F(ParamSummaryTest, OutputSettingsReportTheParameters) {
    auto options = PluginOptions();
    options.source.width = 1280;
    options.source.height = 720;
    options.source.fpsNum = 25;
    Start(options);
    SetValue(kParamVideoAspect, "4/3");
    SetValue(kParamVideoFieldType, "2");
    SetValue(kParamAudioNumChannels, "3");
    SetValue(kParamAudioRatePerSecond, "44100");
    const QueryOutputSettingsRec rec = Query(true);
    EXPECT_EQ(rec.outVideoWidth, 1280);
    EXPECT_EQ(rec.outVideoHeight, 720);
    // Frame rate is reported as ticks per frame: ticksPerSecond / 25 for the 25 fps source. The
    // aspect "4/3" splits into numerator 4 and denominator 3, and channel parameter 3 comes back
    // as channel type 3.
    EXPECT_EQ(rec.outVideoFrameRate, host->Options().ticksPerSecond / 25);
    EXPECT_EQ(rec.outVideoAspectNum, 4);
    EXPECT_EQ(rec.outVideoAspectDen, 3);
    EXPECT_EQ(rec.outVideoFieldType, 2);
    EXPECT_EQ(rec.outAudioSampleRate, 44100.0);
    EXPECT_EQ(rec.outAudioSampleType, 6);
    EXPECT_EQ(rec.outAudioChannelType, 3);

    const QueryOutputSettingsRec noAudio = Query(false);
    // Query zeroes the record, so zeros here show the audio fields were never written.
    EXPECT_EQ(noAudio.outAudioSampleType, 0) << "audio fields untouched without audio";
    EXPECT_EQ(noAudio.outAudioChannelType, 0);
}

// The estimate from the stored record as the derivation sees it.
wxCodecInfo DerivedRecord(ExporterInstance&, pprohost::PproHost& host) {
    // Copies no more than tvxOS::Size bytes of the stored blob into a fresh record. It then
    // converts, validates and describes that record, the same steps the exporter's derivation
    // takes, so the test can compute the expected estimate from it.
    const auto& arb = host.Params().Find(kParamCodecPrefsButton)->arb;
    tvxOS record;
    std::memcpy(record.data(), arb.data(), std::min(arb.size(), tvxOS::Size));
    wxCodecInfo info;
    tvxOS_ToCodecInfo(record, info);
    info.ValidateSettings(false);
    DescribeCodecInfo(&info);
    return info;
}

TEST_F(ParamSummaryTest, BitrateEstimateUsesReferenceRateAlphaFactorAndAudio) {
    auto options = PluginOptions();
    options.source.width = 1920;
    options.source.height = 1080;
    options.source.fpsNum = 24;
    Start(options);
    SetRecordSlot(tvxOS::SlotCodecKind, 8); // ProRes 4444: a reference rate and an alpha factor
    const wxCodecInfo info = DerivedRecord(*instance, *host);
    ASSERT_NE(info.referenceBitratePerPixel, 0.0);
    ASSERT_EQ(info.fixedBitrateKbps, 0.0);
    // Traced: 1920 × referenceBitratePerPixel × 1080 × 24 gives bits per second, truncated to
    // int32. With audio, audioBitrateKbps is added before truncating. With alpha on, the video
    // part is multiplied by alphaBitrateFactor. A zero fixed rate makes the per-pixel path the one
    // taken.
    const double video = 1920.0 * info.referenceBitratePerPixel * 1080.0 * 24.0;
    EXPECT_EQ(Query(false).outBitratePerSecond, int32(std::trunc(video)));
    EXPECT_EQ(Query(true).outBitratePerSecond, int32(std::trunc(info.audioBitrateKbps + video)));
    SetValue(kParamRenderAlpha, "1");
    EXPECT_EQ(Query(false).outBitratePerSecond, int32(std::trunc(video * info.alphaBitrateFactor)));
}

TEST_F(ParamSummaryTest, AlphaFactorNeedsACodecThatCarriesAlpha) {
    Start();
    SetRecordSlot(tvxOS::SlotCodecKind, 7); // ProRes 422 HQ: no alpha
    SetValue(kParamRenderAlpha, "1");
    // Codec 7 gives one estimate whether the alpha switch is on or off, so the factor needs a
    // codec that carries alpha. The positive check keeps the comparison from passing as two zeros.
    const int32 withSwitch = Query(false).outBitratePerSecond;
    SetValue(kParamRenderAlpha, "0");
    EXPECT_EQ(Query(false).outBitratePerSecond, withSwitch);
    EXPECT_GT(withSwitch, 0);
}

TEST_F(ParamSummaryTest, QualityModeLeavesTheBitrateFieldAlone) {
    Start();
    SetRecordSlot(tvxOS::SlotCodecKind, 1);
    // Rate mode 1 on codec 1 has neither a fixed rate nor a per-pixel reference, so no estimate is
    // made and the -7 sentinel comes back unchanged.
    SetRecordSlot(tvxOS::SlotRateMode, 1);
    const wxCodecInfo info = DerivedRecord(*instance, *host);
    ASSERT_EQ(info.fixedBitrateKbps, 0.0);
    ASSERT_EQ(info.referenceBitratePerPixel, 0.0);
    EXPECT_EQ(Query(true, -7).outBitratePerSecond, -7);
}

TEST_F(ParamSummaryTest, CustomRateOfTwelveHundredReportsNineHundredNinetyNine) {
    Start();
    const PrTime t = host->Options().ticksPerSecond;
    SetRecordSlot(tvxOS::SlotCodecKind, 7);
    Param(kParamVideoFPS).values.value.timeValue = t;
    // With the popup at one frame per second and a custom rate of 1200, the duration reported is
    // t/999, so the custom rate is held to 999.
    SetValue(kParamCustomFPS, "1200");
    const QueryOutputSettingsRec rec = Query(false);
    EXPECT_EQ(rec.outVideoFrameRate, t / 999);
    const wxCodecInfo info = DerivedRecord(*instance, *host);
    // The estimate counts the custom rate's frames, not the popup's one second.
    const double perFrame = 1920.0 * info.referenceBitratePerPixel * 1080.0;
    // The estimate multiplies the bits per frame by t divided by that duration (integer ticks),
    // not by the popup's one frame per second.
    EXPECT_EQ(rec.outBitratePerSecond, int32(std::trunc(perFrame * double(t) / double(t / 999))));
    SetValue(kParamCustomFPS, "48");
    const QueryOutputSettingsRec at48 = Query(false);
    EXPECT_EQ(at48.outVideoFrameRate, t / 48);
    EXPECT_EQ(at48.outBitratePerSecond, int32(std::trunc(perFrame * double(t) / double(t / 48))));
    // A custom rate of 0 falls back to the popup's duration of t ticks.
    SetValue(kParamCustomFPS, "0");
    EXPECT_EQ(Query(false).outVideoFrameRate, t);
}

TEST_F(ParamSummaryTest, DamagedRecordEstimatesFromTheDefaults) {
    Start();
    SetRecordSlot(tvxOS::SlotCodecKind, 7);
    const int32 proRes = Query(false).outBitratePerSecond;
    // Flipping one byte of the stored record makes its checksum fail. The estimate then comes from
    // the default settings rather than from the codec 7 record. The blob must hold at least 101
    // bytes for this write.
    Param(kParamCodecPrefsButton).arb[100] ^= 0x5A; // checksum no longer matches
    const int32 damaged = Query(false, -7).outBitratePerSecond;
    EXPECT_NE(damaged, proRes);
}

// A damaged preset's frame duration takes the source's, as the export itself does; with no
// usable duration at all there is no estimate rather than an infinite one.
TEST_F(ParamSummaryTest, ZeroFrameDurationTakesTheSourcesOrGivesNoEstimate) {
    auto options = PluginOptions();
    options.source.fpsNum = 25;
    Start(options);
    SetRecordSlot(tvxOS::SlotCodecKind, 7);
    const int32 atSourceRate = Query(false).outBitratePerSecond;
    ASSERT_GT(atSourceRate, 0);
    // The stored duration is zeroed, so the exporter falls back to the source's ticksPerSecond /
    // 25 and gives the same estimate as at the source rate.
    Param(kParamVideoFPS).values.value.timeValue = 0;
    const QueryOutputSettingsRec damaged = Query(false, -7);
    EXPECT_EQ(damaged.outVideoFrameRate, host->Options().ticksPerSecond / 25);
    EXPECT_EQ(damaged.outBitratePerSecond, atSourceRate);

    // Host options changed after Start are read by the next query. With no rate anywhere there is
    // no duration, so no estimate is made and the sentinel survives.
    host->Options().source.fpsNum = 0; // the source has no rate either
    EXPECT_EQ(Query(false, -7).outBitratePerSecond, -7);
}

// A stored record is validated wherever the exporter reads it: values out of range show and
// export as their defaults, and the stored bytes stay as they were.
TEST_F(ParamSummaryTest, OutOfRangeSettingsAreRepairedWhereverTheRecordIsRead) {
    Start();
    SetRecordSlot(tvxOS::SlotCodecKind, 1);
    SetRecordSlot(tvxOS::SlotQuality, 500);
    SetRecordSlot(tvxOS::SlotSpeed, 20);
    // Quality 500 and speed 20 are out of range. The stored bytes are copied before any reader
    // runs, so the final comparison shows that neither the summary nor the derivation writes the
    // repaired values (Q=70, S=5) back.
    const std::vector<std::uint8_t> stored = Param(kParamCodecPrefsButton).arb;
    const std::string bitrate = Summarise(false).bitrate;
    EXPECT_EQ(bitrate.rfind("H264 Q=70 S=5", 0), 0u) << bitrate;
    const wxCodecInfo info = Derived(false);
    EXPECT_EQ(info.quality, 70u);
    EXPECT_EQ(info.speed, 5u);
    EXPECT_EQ(Param(kParamCodecPrefsButton).arb, stored) << "the stored record is not rewritten";
}

// While the reset flag says the defaults are in force, every reader sees the defaults, whatever
// the other slots hold, until the settings dialog confirms settings.
TEST_F(ParamSummaryTest, RecordWithItsDefaultsInForceReadsAsTheDefaults) {
    Start();
    SetRecordSlot(tvxOS::SlotCodecKind, 8);
    const int32 proRes = Query(false, -7).outBitratePerSecond;
    ASSERT_GT(proRes, 0);
    // The codec slot still holds 8, but with the reset flag set the summary and the derivation
    // both read codec 1.
    SetRecordSlot(tvxOS::SlotRecordReset, 1);
    EXPECT_EQ(Summarise(false).bitrate.rfind("H264 ", 0), 0u);
    EXPECT_EQ(Derived(false).codecKind, 1);
    // H.264 in quality mode makes no estimate: the field stays as the host passed it.
    EXPECT_EQ(Query(false, -7).outBitratePerSecond, -7);
}

} // namespace
} // namespace tvx::test::exporter
