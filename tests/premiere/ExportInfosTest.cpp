// Per-export settings: the exporter's own handlers called one by one against the test host's
// suites, so the filled wxCodecInfo and the instance can be read directly.

#include "premiere/ExportInfos.h"

#include "core/host/ExportSession.h"
#include "core/session/CompressionSession.h"
#include "premiere/ExporterInstance.h"
#include "premiere/Selectors.h"
#include "testhosts/premiere/PproServedSuites.h"
#include "tests/shared/ExporterTestSupport.h"
#include "tests/shared/ScopedEnvironment.h"
#include "tests/shared/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

// Drives the exporter's entry points in the host's order: begin the instance, generate the default
// params, post-process them, and only then fill or prepare. TearDown ends the instance and expects
// the host to report no balance problems.
class ExportInfosTest : public ::testing::Test {
protected:
    // Every step is fatal, so no test runs against a half-made instance. rec starts with a null
    // private pointer, and the exporter's new instance comes back through rec.privateData.
    void Start(pprohost::HostOptions options = PluginOptions()) {
        host = std::make_unique<pprohost::PproHost>(std::move(options));
        stdParms.interfaceVersion = 1;
        stdParms.GetBasicSuite = pprohost::HostBasicSuite;
        InstanceRec rec{host->ExporterID(), 0, nullptr};
        ASSERT_EQ(exSDKBeginInstance(&stdParms, &rec), 0);
        instance = static_cast<ExporterInstance*>(rec.privateData);
        ASSERT_NE(instance, nullptr);
        GenerateDefaultParamRec generate{host->ExporterID(), instance};
        ASSERT_EQ(exSDKGenerateDefaultParams(&generate), 0);
        PostProcessParamsRec post{host->ExporterID(), instance};
        ASSERT_EQ(exSDKPostProcessParams(&post), 0);
    }

    // Skipped when Start never produced an instance, so a failed Start is not reported a second
    // time here.
    void TearDown() override {
        if (instance != nullptr) {
            InstanceRec rec{host->ExporterID(), 0, instance};
            EXPECT_EQ(exSDKEndInstance(&stdParms, &rec), 0);
            const auto problems = host->BalanceProblems();
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        }
    }

    // Refills the settings from the host parameters as they stand now. The tests pass audio as
    // true where they read sound settings, and writeBack is off unless a test asks for it.
    PrResult Fill(bool audio, bool writeBack = false) {
        return FillExportInfos(*instance, host->ExporterID(), true, audio, writeBack);
    }

    // Dereferences the session without a check, so it is valid only after a successful Fill or
    // PrepareExport.
    wxCodecInfo& Info() { return *instance->session->info; }

    // Dereferences the lookup without a check, so the identifier must be one that the default
    // params created.
    pprohost::StoredParam& Param(const char* identifier) {
        return *host->Params().Find(identifier);
    }

    std::unique_ptr<pprohost::PproHost> host;
    StdParms stdParms{};
    ExporterInstance* instance = nullptr;
};

// At 1280x720 and 25 fps, ticks per frame is the default ticks per second divided by 25; 48 kHz
// audio gives ticks per sample in the same way. FreeExportInfos must then drop both the session
// and the record copy.
TEST_F(ExportInfosTest, FillsTheSettingsFromRecordParametersAndSource) {
    auto options = PluginOptions();
    options.source.width = 1280;
    options.source.height = 720;
    options.source.fpsNum = 25;
    Start(options);
    ASSERT_EQ(Fill(true), 0);
    EXPECT_TRUE(Info().hasVideo);
    EXPECT_EQ(Info().width, 1280);
    EXPECT_EQ(Info().height, 720);
    EXPECT_FLOAT_EQ(Info().frameRate, 25.0f);
    EXPECT_EQ(Info().frameRateRational.numerator, 25);
    EXPECT_EQ(Info().frameRateRational.denominator, 1u);
    EXPECT_EQ(instance->ticksPerFrame, pprohost::kDefaultTicksPerSecond / 25);
    EXPECT_EQ(instance->sourceWidth, 1280);
    EXPECT_EQ(Info().container, 2) << "the format popup says MOV";
    EXPECT_EQ(Info().audioChannels, 2);
    EXPECT_EQ(Info().audioBytesPerSample, 2);
    EXPECT_EQ(Info().audioSampleRate, 48000);
    EXPECT_EQ(instance->ticksPerSample, pprohost::kDefaultTicksPerSecond / 48000);
    EXPECT_EQ(Info().sourceBitsPerPixel, 32u);
    EXPECT_FLOAT_EQ(instance->audioProgressShare, 0.03f);
    EXPECT_EQ(instance->session->host->kind, 2);
    FreeExportInfos(*instance);
    EXPECT_FALSE(instance->session);
    EXPECT_FALSE(instance->recordCopy);
}

// The record stored behind the codec button says MP4, yet popup value 2 gives container 2 and
// value 1 gives container 3. The rest of the record, such as codec kind 7, still applies.
TEST_F(ExportInfosTest, FormatPopupChoosesTheContainer) {
    Start();
    host->Params().Find(kParamCodecPrefsButton)->arb = Bytes(CustomRecord()); // stored MP4
    Param(kParamVideoCodec).values.value.intValue = 2;
    Fill(false);
    EXPECT_EQ(Info().container, 2);
    Param(kParamVideoCodec).values.value.intValue = 1;
    Fill(false);
    EXPECT_EQ(Info().container, 3);
    EXPECT_EQ(Info().codecKind, 7) << "the rest of the stored record is used";
}

struct CustomRateCase {
    const char* name;
    int custom;
    int expected;
};

void PrintTo(const CustomRateCase& c, std::ostream* os) {
    *os << c.name;
}

class CustomFrameRateTest : public ExportInfosTest,
                            public ::testing::WithParamInterface<CustomRateCase> {};

// With the frame-rate popup holding one second's worth of ticks, the custom value decides the
// rate. The cases show values above 999 become 999 and 0 becomes 1, and ticks per frame is t
// divided by the resulting rate.
TEST_P(CustomFrameRateTest, TicksPerFrameComeFromTheCustomRate) {
    Start();
    const PrTime t = host->Options().ticksPerSecond;
    Param(kParamVideoFPS).values.value.timeValue = t;
    Param(kParamCustomFPS).values.value.intValue = GetParam().custom;
    ASSERT_EQ(Fill(false), 0);
    EXPECT_FLOAT_EQ(Info().frameRate, static_cast<float>(GetParam().expected));
    EXPECT_EQ(instance->ticksPerFrame, t / GetParam().expected);
    EXPECT_EQ(Info().frameRateRational.numerator, GetParam().expected);
    EXPECT_EQ(Info().frameRateRational.denominator, 1u);
}

INSTANTIATE_TEST_SUITE_P(Rates, CustomFrameRateTest,
                         ::testing::Values(CustomRateCase{"FortyEight", 48, 48},
                                           CustomRateCase{"Seven", 7, 7},
                                           CustomRateCase{"AboveRange", 1200, 999},
                                           CustomRateCase{"Zero", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame duration of zero falls back to the source's 30 fps. When the source has no rate either,
// Fill fails and leaves ticks per frame and the frame rate at zero.
TEST_F(ExportInfosTest, DamagedFrameRateFallsBackToTheSourceOrFails) {
    auto options = PluginOptions();
    options.source.fpsNum = 30;
    Start(options);
    Param(kParamVideoFPS).values.value.timeValue = 0;
    ASSERT_EQ(Fill(false), 0);
    EXPECT_EQ(instance->ticksPerFrame, host->Options().ticksPerSecond / 30);
    EXPECT_FLOAT_EQ(Info().frameRate, 30.0f);

    // Changed on the live host options, so the next Fill sees it without a new Start.
    host->Options().source.fpsNum = 0; // the source has no rate either
    EXPECT_EQ(Fill(false), kResultExportFailed);
    EXPECT_EQ(instance->ticksPerFrame, 0);
    EXPECT_EQ(Info().frameRate, 0.0f);
}

struct LayoutCase {
    const char* name;
    int layout;
    int depth;
    int sourceChannels;
    int channels; // 0: no audio
    bool multiTrack;
    bool monoTracks;
    bool stereoTracks;
    int ambisonic; // only meaningful for the two ambisonic layouts
    int bytesPerSample;
    int sampleFormat;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioLayoutTest : public ExportInfosTest, public ::testing::WithParamInterface<LayoutCase> {};

// layout and depth are popup values. Each row of the table gives the channel count, the track
// flags and the sample format expected for them.
TEST_P(AudioLayoutTest, ChannelsAndSampleFormatFollowLayoutAndDepth) {
    const LayoutCase& c = GetParam();
    auto options = PluginOptions();
    options.source.channelCount = c.sourceChannels;
    Start(options);
    Param(kParamAudioNumChannels).values.value.intValue = c.layout;
    Param(kParamAudioDepth).values.value.intValue = c.depth;
    ASSERT_EQ(Fill(true), 0);
    EXPECT_EQ(Info().audioChannels, c.channels);
    EXPECT_EQ(Info().hasAudio, c.channels > 0);
    EXPECT_EQ(Info().exportAudio, c.channels > 0);
    EXPECT_EQ(Info().audioMultiTrack, c.multiTrack);
    EXPECT_EQ(Info().audioMonoTracks, c.monoTracks);
    EXPECT_EQ(Info().audioStereoTracks, c.stereoTracks);
    // Only layouts 4 and 17 carry an ambisonic ordering worth checking: layout 4 gives 1 and
    // layout 17 gives 0.
    if (c.layout == 4 || c.layout == 17) {
        EXPECT_EQ(Info().ambisonicLayout, c.ambisonic);
    }
    EXPECT_EQ(Info().audioBytesPerSample, c.bytesPerSample);
    EXPECT_EQ(Info().audioSampleFormat, c.sampleFormat);
    EXPECT_EQ(instance->channelLayout, c.layout);
}

// Columns follow LayoutCase: layout, depth, source channels, exported channels, multi/mono/stereo
// track flags, ambisonic, bytes per sample, sample format. Depths 1, 2 and 3 give 2, 3 and 4 bytes
// per sample, and only depth 3 moves the sample format to 3. Layouts 14 and 9 take the source's
// channel count.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AudioLayoutTest,
    ::testing::Values(
        LayoutCase{"Mono16", 1, 1, 2, 1, false, false, false, 0, 2, 2},
        LayoutCase{"Stereo24", 2, 2, 2, 2, false, false, false, 0, 3, 2},
        LayoutCase{"FiveOneFloat", 3, 3, 6, 6, false, false, false, 0, 4, 3},
        LayoutCase{"AmbisonicWYXZ", 4, 1, 4, 4, false, false, false, 1, 2, 2},
        LayoutCase{"AmbisonicWYZX", 17, 1, 4, 4, false, false, false, 0, 2, 2},
        LayoutCase{"FiveOneFilm", 18, 1, 6, 6, false, false, false, 0, 2, 2},
        LayoutCase{"SevenOne", 5, 1, 8, 8, false, false, false, 0, 2, 2},
        LayoutCase{"AllTracksTwelve", 14, 1, 12, 12, true, false, false, 0, 2, 2},
        LayoutCase{"MonoTracks", 16, 1, 12, 12, true, true, false, 0, 2, 2},
        LayoutCase{"StereoTracks", 15, 1, 8, 8, true, false, true, 0, 2, 2},
        // No channel to export is no audio, never zero-channel sound.
        LayoutCase{"AllTracksWithoutChannels", 14, 1, 0, 0, true, false, false, 0, 2, 2},
        LayoutCase{"OtherLayoutTakesSourceCount", 9, 1, 2, 2, false, false, false, 0, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// 44100.7 is cut to 44100, not rounded up to 44101.
TEST_F(ExportInfosTest, SampleRateIsTruncated) {
    Start();
    Param(kParamAudioRatePerSecond).values.value.floatValue = 44100.7;
    Fill(true);
    EXPECT_EQ(Info().audioSampleRate, 44100);
}

// With kAppMediaEncoder as the app code, audio takes 0.9 of the progress instead of the 0.03 seen
// in the first test, and the host kind is 3 instead of 2.
TEST_F(ExportInfosTest, MediaEncoderTakesMostOfTheProgressForAudio) {
    auto options = PluginOptions();
    options.appCode = kAppMediaEncoder;
    Start(options);
    Fill(true);
    EXPECT_FLOAT_EQ(instance->audioProgressShare, 0.9f);
    EXPECT_EQ(instance->session->host->kind, 3);
}

// With alpha requested, the default codec keeps exportAlpha off while still recording the request.
// A record with codec kind 8 turns alpha on with mode 1, and UpdateParams then leaves the
// render-alpha control enabled.
TEST_F(ExportInfosTest, AlphaOnlyWhereTheCodecCarriesIt) {
    Start();
    Param(kParamRenderAlpha).values.value.intValue = 1;
    Fill(false);
    EXPECT_FALSE(Info().exportAlpha) << "H.264 has no alpha";
    EXPECT_TRUE(Info().renderAlphaRequested);

    tvxOS prores4444 = CustomRecord();
    prores4444.Set(tvxOS::SlotCodecKind, 8);
    // Stamped after the change, like every edited record in these tests, before it is stored as
    // the button's bytes.
    StampParamsRecord(prores4444);
    host->Params().Find(kParamCodecPrefsButton)->arb = Bytes(prores4444);
    Fill(false);
    EXPECT_TRUE(Info().exportAlpha);
    EXPECT_EQ(Info().alphaMode, 1);
    UpdateParams(*instance, host->ExporterID(), 0, true, false, false);
    EXPECT_EQ(Param(kParamRenderAlpha).values.disabled, 0);
}

TEST_F(ExportInfosTest, FieldOrderOnlyForInterlaceCapableCodecs) {
    Start();
    Param(kParamVideoFieldType).values.value.intValue = 1;
    // Hap is progressive only; ProRes 422 HQ carries fields.
    for (const auto& [codec, fieldOrder] : {std::pair{9, 0}, std::pair{7, 1}}) {
        tvxOS record = CustomRecord();
        record.Set(tvxOS::SlotCodecKind, std::uint64_t(codec));
        StampParamsRecord(record);
        host->Params().Find(kParamCodecPrefsButton)->arb = Bytes(record);
        Fill(false);
        EXPECT_EQ(Info().codecKind, codec);
        EXPECT_EQ(Info().hostFieldType, 1);
        EXPECT_EQ(Info().fieldOrder, fieldOrder) << "codec " << codec;
    }
}

// A record whose defaults are in force exports the defaults, and one with values out of range
// exports their defaults, without the stored bytes being rewritten.
TEST_F(ExportInfosTest, StoredRecordIsValidatedBeforeItIsUsed) {
    Start();
    tvxOS record = CustomRecord();
    record.Set(tvxOS::SlotRecordReset, 1);
    StampParamsRecord(record);
    host->Params().Find(kParamCodecPrefsButton)->arb = Bytes(record);
    // With the reset slot set, the stored codec kind 7 gives way to 1 and quality becomes 70,
    // while the popup still sets the container.
    Fill(false);
    EXPECT_EQ(Info().codecKind, 1);
    EXPECT_EQ(Info().quality, 70u);
    EXPECT_TRUE(Info().recordReset);
    EXPECT_EQ(Info().container, 2) << "the format popup still chooses the container";

    record = CustomRecord();
    record.Set(tvxOS::SlotCodecKind, 1);
    // Quality 500 and speed 20 are out of range and fall back to 70 and 5. Bit depth is in range,
    // so it stays.
    record.Set(tvxOS::SlotQuality, 500);
    record.Set(tvxOS::SlotSpeed, 20);
    StampParamsRecord(record);
    host->Params().Find(kParamCodecPrefsButton)->arb = Bytes(record);
    Fill(false);
    EXPECT_EQ(Info().quality, 70u);
    EXPECT_EQ(Info().speed, 5u);
    EXPECT_EQ(Info().bitDepth, 2) << "values in range are kept";
    EXPECT_EQ(instance->recordCopy->Get(tvxOS::SlotQuality), 500u) << "the copy is not rewritten";
    // The host's stored bytes must still equal the record exactly as it was written.
    EXPECT_EQ(host->Params().Find(kParamCodecPrefsButton)->arb, Bytes(record));
}

TEST_F(ExportInfosTest, PixelFormatListsAndTimecodeFromTheHost) {
    auto options = PluginOptions();
    options.source.pixelFormatsFirst = {1, 2};
    options.source.pixelFormatsSecond = {3};
    options.source.hasTimecode = true;
    options.source.timecodeNum = 7200;
    options.source.timecodeDen = 2;
    options.source.dropFrame = true;
    Start(options);
    Fill(false);
    // The two lists are joined as "1, 2 | 3", and the timecode 7200/2 is reduced to 3600/1.
    EXPECT_EQ(Info().footagePixelFormats, "1, 2 | 3");
    EXPECT_EQ(Info().sequenceTimecode.numerator, 3600);
    EXPECT_EQ(Info().sequenceTimecode.denominator, 1u);
    EXPECT_TRUE(Info().sequenceDropFrame);

    // Seventeen entries of 9 empty the first list entirely rather than cutting it short, which
    // leaves " | 3".
    host->Options().source.pixelFormatsFirst.assign(17, 9);
    Fill(false);
    EXPECT_EQ(Info().footagePixelFormats, " | 3");
}

TEST_F(ExportInfosTest, DamagedStoredRecordBecomesDefaultsInTheCopyOnly) {
    Start();
    auto bytes = Bytes(CustomRecord());
    // Flipping one bit of byte 50 makes the record fail its check. The copy becomes defaults with
    // container 2 and the reset flag set, while the host's bytes stay as stored.
    bytes[50] ^= 1;
    host->Params().Find(kParamCodecPrefsButton)->arb = bytes;
    Fill(false);
    tvxOS expected = RecordFrom(bytes);
    tvxOS_SetDefaults(expected);
    expected.Set(tvxOS::SlotContainer, 2);
    EXPECT_EQ(instance->recordCopy->Get(tvxOS::SlotCodecKind), expected.Get(tvxOS::SlotCodecKind));
    EXPECT_EQ(instance->recordCopy->Get(tvxOS::SlotRecordReset), 1u);
    EXPECT_EQ(host->Params().Find(kParamCodecPrefsButton)->arb, bytes) << "host data untouched";
}

TEST_F(ExportInfosTest, ShortOrLongStoredDataIsReadSafely) {
    Start();
    host->Params().Find(kParamCodecPrefsButton)->arb.assign(40, 0x7F);
    EXPECT_EQ(Fill(false), 0);
    // Zero beyond the 40 stored bytes: the checksum fails and the copy holds defaults.
    EXPECT_EQ(instance->recordCopy->Get(tvxOS::SlotRecordReset), 1u);

    auto longer = Bytes(CustomRecord());
    // Fill also succeeds on 1000 bytes padded with 0xCC. The stored codec kind 7 is kept, so bytes
    // past the record do not disturb it.
    longer.resize(1000, 0xCC);
    host->Params().Find(kParamCodecPrefsButton)->arb = longer;
    EXPECT_EQ(Fill(false), 0);
    EXPECT_EQ(instance->recordCopy->Get(tvxOS::SlotCodecKind), 7u);
}

// While the codec button is in hand, writing back must leave the stored bytes identical.
TEST_F(ExportInfosTest, WriteBackStoresTheStoredRecordUnchangedDuringAButton) {
    Start();
    const auto stored = Bytes(CustomRecord(3));
    host->Params().Find(kParamCodecPrefsButton)->arb = stored;
    instance->buttonInHand = kParamCodecPrefsButton;
    EXPECT_EQ(Fill(false, true), 0);
    EXPECT_EQ(host->Params().Find(kParamCodecPrefsButton)->arb, stored);
}

} // namespace
} // namespace tvx::test::exporter

namespace tvx::test::exporter {
namespace {

// Global settings go to a folder of the test's own, never the user's.
class ScopedConfigHome {
public:
    // Points XDG_CONFIG_HOME at the scratch folder. environment is declared after folder, so it is
    // destroyed before the folder is removed.
    ScopedConfigHome() { environment.Set("XDG_CONFIG_HOME", folder.Path().string()); }
    const std::filesystem::path& Folder() const { return folder.Path(); }

private:
    ScratchFolder folder{"tvx-exporter-config"};
    ScopedEnvironment environment;
};

// The first PrepareExport must make a compression session and create the global settings file
// under the test's config folder. A second call with audio off must still give a session and clear
// hasAudio.
TEST_F(ExportInfosTest, PrepareExportGivesTheHostAFreshSession) {
    ScopedConfigHome config;
    Start();
    instance->exportVideo = 1;
    instance->exportAudio = 1;
    ASSERT_EQ(PrepareExport(*instance), 0);
    ASSERT_TRUE(instance->session && instance->session->host);
    const CompressionSession* first = instance->session->host->compressionSession.get();
    EXPECT_NE(first, nullptr);
    EXPECT_TRUE(Info().hasVideo);
    EXPECT_TRUE(Info().hasAudio);
    EXPECT_TRUE(std::filesystem::exists(config.Folder() / "Orvalen" / "Tessavox" / "Config.ini"))
        << "the global settings were loaded (and created)";

    instance->exportAudio = 0;
    ASSERT_EQ(PrepareExport(*instance), 0);
    EXPECT_NE(instance->session->host->compressionSession.get(), nullptr);
    EXPECT_FALSE(Info().hasAudio);
    FreeExportInfos(*instance);
    EXPECT_FALSE(instance->session);
}

TEST_F(ExportInfosTest, PrepareExportWithoutAFrameRateSaysSo) {
    ScopedConfigHome config;
    auto options = PluginOptions();
    options.source.fpsNum = 0;
    Start(options);
    instance->exportVideo = 1;
    // With no frame rate anywhere, preparing video fails and ticks per frame stays at zero.
    EXPECT_EQ(PrepareExport(*instance), kResultExportFailed);
    EXPECT_EQ(instance->ticksPerFrame, 0);
}

} // namespace
} // namespace tvx::test::exporter
