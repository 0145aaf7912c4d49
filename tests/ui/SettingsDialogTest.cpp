// The settings dialog through ShowCodecDialog, as the deliverables open it: loading and
// repairing stored values, the Encoding page's rows and controls, the slider labels, the
// Settings page and what OK, Cancel and the close box keep.
#include "core/model/CodecTables.h"
#include "tests/shared/DialogLandmarks.h"
#include "tests/shared/DialogTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>
#include <wx/stattext.h>

using namespace tvx::test;

namespace {

class SettingsDialogTest : public SettingsDialogFixture {};

// Every field here is one the controls cannot show as stored: quality 150, a zero bit rate, a
// speed that wraps to the largest uint64_t, a NaN file size and out-of-list indexes for three
// choices. Each control shows a fallback, and that fallback is written into the caller's record
// before the user does anything.
TEST_F(SettingsDialogTest, OutOfRangeValuesShowTheirFallbackAndAreRepairedAtOnce) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecProRes422HQ;
    info->quality = 150;
    info->bitrateMbps = 0.0;
    info->speed = static_cast<uint64_t>(-1); // a negative stored value
    info->fileSizeGB = std::nan("");
    info->tune = 9;
    info->hapDxtEncoder = 0;
    info->vrMode = 12;
    // The lambda runs while the dialog is open and ends it itself. OpenDialog hands back the
    // dialog's result code, which is checked after the lambda returns.
    const int result = OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        // 150 does not become some upper bound but 70, the fallback. Both the stored intValue and
        // the spin box beside the slider carry it.
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1008).intValue, 70);
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1008).spin->GetValue(), 70);
        // The other numeric fallbacks as traced here: bit rate 0.0 becomes 4.0, the wrapped speed
        // becomes 5 and NaN becomes a 0.7 file size.
        EXPECT_DOUBLE_EQ(Control<qmSpinSlider>(dialog, 1009).realValue, 4.0);
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1014).intValue, 5);
        EXPECT_DOUBLE_EQ(Control<qmSpinSlider>(dialog, 1011).realValue, 0.7);
        // These three choices had stored indexes 9, 0 and 12. They open on entries 0, 1 and 0, and
        // the record then holds tune 1, encoder 2 and mode 1.
        EXPECT_EQ(Control<wxChoice>(dialog, 1030).GetSelection(), 0);
        EXPECT_EQ(Control<wxChoice>(dialog, 1047).GetSelection(), 1);
        EXPECT_EQ(Control<wxChoice>(dialog, 1045).GetSelection(), 0);
        // The caller's object already holds the repaired values while the dialog is open.
        EXPECT_EQ(info->quality, 70u);
        EXPECT_DOUBLE_EQ(info->bitrateMbps, 4.0);
        EXPECT_EQ(info->speed, 5u);
        EXPECT_DOUBLE_EQ(info->fileSizeGB, 0.7);
        EXPECT_EQ(info->tune, 1);
        EXPECT_EQ(info->hapDxtEncoder, 2);
        EXPECT_EQ(info->vrMode, 1);
        EXPECT_EQ(info->codecKind, kCodecProRes422HQ);
        // Repairing values at open does not set recordReset, so a repaired record still counts as
        // confirmed.
        EXPECT_FALSE(info->recordReset);
        PressCancel(dialog);
    });
    EXPECT_EQ(result, kCodecDialogCancelled);
    // Cancel keeps the repair.
    EXPECT_EQ(info->quality, 70u);
}

// With a valid ProRes record in MOV, the serialised record keeps every byte while the dialog is
// open. Only OK writes the controls back, which is when audio codec 7 becomes Auto and 100 kbps
// becomes 104.
TEST_F(SettingsDialogTest, AConfirmedRecordIsUntouchedUntilOk) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->container = kContainerMov;
    info->codecKind = kCodecProRes422HQ;
    info->audioCodec = 7; // unknown: shows Auto without counting as damage
    info->audioKbps = 100;
    // RecordOf gives the record's byte image. It is compared before the dialog opens and again
    // inside it.
    const tvxOS before = RecordOf(*info);
    const int result = OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        EXPECT_TRUE(Control<wxRadioButton>(dialog, 1038).GetValue());
        // Entry labels carry a marker column and space padding. The comparison is exact, so a
        // change to that padding fails here.
        EXPECT_EQ(Control<wxChoice>(dialog, 1006).GetStringSelection(), " I       ProRes 422 HQ");
        EXPECT_EQ(RecordOf(*info).bytes, before.bytes);
        PressOk(dialog);
    });
    EXPECT_EQ(result, kCodecDialogOk);
    EXPECT_EQ(info->audioCodec, kAudioCodecAuto);
    // 100 comes back as 104, the same figure the audio slider's label shows in SliderLabels. The
    // stored rate is the value the control holds, not the value loaded.
    EXPECT_EQ(info->audioKbps, 104u);
    EXPECT_EQ(info->codecKind, kCodecProRes422HQ);
    EXPECT_FALSE(info->recordReset);
}

// Kept as the product has always done it: the codec lookup treats H.264 (the first entry) as
// needing repair, so an H.264 record is rewritten from the controls as soon as the dialog opens,
// even when the user then cancels.
TEST_F(SettingsDialogTest, H264RecordsAreRewrittenAtOpen) {
    auto host = MakeHost(kHostDesktop);
    wxCodecInfo defaults; // reset flag set, as a host holds a new record
    ASSERT_TRUE(defaults.recordReset);
    auto confirmed = ConfirmedSettings();
    confirmed->audioKbps = 100;
    confirmed->quality = 55;
    // The new record (reset flag set) and the confirmed one take the same path. In both, the reset
    // flag is already cleared and H.264 is selected while the dialog is open.
    for (wxCodecInfo* info : {&defaults, confirmed.get()}) {
        OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
            EXPECT_FALSE(info->recordReset);
            EXPECT_EQ(info->codecKind, kCodecH264);
            EXPECT_EQ(Control<wxChoice>(dialog, 1006).GetSelection(), 0);
            PressCancel(dialog);
        });
    }
    // Even after Cancel, the open-time rewrite stays: 100 kbps turned into 104. Quality 55
    // survives because the control holds 55 unchanged.
    EXPECT_EQ(confirmed->audioKbps, 104u);
    EXPECT_EQ(confirmed->quality, 55u);
}

// MP4 offers only the four x264/x265 entries. A ProRes 4444 record is not among them, so the
// dialog selects entry 0, stores H.264 and forces AAC audio before any input.
TEST_F(SettingsDialogTest, Mp4ListsFourCodecsAndRepairsAProResRecord) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->container = kContainerMp4;
    info->codecKind = kCodecProRes4444;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        auto& codecs = Control<wxChoice>(dialog, 1006);
        ASSERT_EQ(codecs.GetCount(), 4u);
        EXPECT_EQ(codecs.GetString(0), " I       H.264 (x264)");
        EXPECT_EQ(codecs.GetString(1), "         H.264 Youtube Upload (x264)");
        EXPECT_EQ(codecs.GetString(2), "         H.264 RGB (x264)");
        EXPECT_EQ(codecs.GetString(3), " I       H.265 (x265)");
        EXPECT_EQ(codecs.GetSelection(), 0);
        EXPECT_EQ(info->codecKind, kCodecH264);
        // MP4 carries AAC only.
        EXPECT_EQ(info->audioCodec, kAudioCodecAac);
        PressCancel(dialog);
    });
}

// Each case opens a dialog on a host kind and a record, acts as the user would and checks which
// grid rows show.
struct RowsCase {
    // The name labels the generated test instance.
    const char* name;
    // A raw host kind, passed straight to MakeHost.
    int hostKind;
    // A raw container value, stored into the record before opening.
    int32_t container;
    // Runs against the open dialog before the rows are read.
    std::function<void(MyDialog&)> act;
    // The exact set of grid row indexes expected to be visible after act.
    std::set<int> rows;
};

// Makes failure messages print the case name instead of the struct's bytes.
void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture is not a TestWithParam, so the parameter interface is mixed in beside it.
class VisibleRowsTest : public SettingsDialogFixture,
                        public testing::WithParamInterface<RowsCase> {};

TEST_P(VisibleRowsTest, RowsFollowTheChoices) {
    const RowsCase& c = GetParam();
    auto host = MakeHost(c.hostKind);
    auto info = ConfirmedSettings();
    info->container = c.container;
    // Because every case starts from a different codec, even Choose(kCodecH264) fires the
    // selection change, so the show/hide logic really runs.
    info->codecKind = kCodecProRes422Proxy; // every case makes a real choice from here
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        c.act(dialog);
        // The whole sets are compared, so an extra visible row fails as surely as a missing one.
        EXPECT_EQ(VisibleRows(dialog), c.rows);
        PressCancel(dialog);
    });
}

// Captures the codec kind by value, so the lambda stays valid inside the RowsCase long after this
// call returns.
std::function<void(MyDialog&)> Choose(int64_t kind) {
    return [kind](MyDialog& d) { ChooseCodec(d, kind); };
}

// The name generator uses RowsCase::name, so names must be unique and usable as test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Codecs, VisibleRowsTest,
    testing::Values(
        RowsCase{"H264", 4, 2, Choose(kCodecH264), {0, 1, 2, 5, 7, 8, 9, 13, 15, 16}},
        RowsCase{"H265", 4, 2, Choose(kCodecH265), {0, 1, 2, 5, 7, 9, 13, 15, 16}},
        RowsCase{"H264YouTube", 4, 2, Choose(kCodecH264YouTube), {0, 5, 13, 15, 16}},
        RowsCase{"ProRes422HQ", 4, 2, Choose(kCodecProRes422HQ), {0, 13, 15, 16}},
        RowsCase{"ProRes4444", 4, 2, Choose(kCodecProRes4444), {0, 6, 13, 15, 16}},
        RowsCase{
            "ProRes4444XQInAfterEffects", 1, 2, Choose(kCodecProRes4444XQ), {0, 6, 13, 15, 16}},
        RowsCase{"Hap", 4, 2, Choose(kCodecHap), {0, 10, 11, 12, 15, 16}},
        RowsCase{"HapQ", 4, 2, Choose(kCodecHapQ), {0, 11, 12, 15, 16}},
        RowsCase{"Gif", 4, 2, Choose(kCodecAnimatedGif), {0, 17, 18}},
        RowsCase{"H264FileSize",
                 4,
                 2,
                 [](MyDialog& d) {
                     // H.264 alone shows row 2. Clicking radio 1004 swaps it for row 4:
                     // {0,1,2,5,...} becomes {0,1,4,5,...}.
                     ChooseCodec(d, kCodecH264);
                     Click(Control<wxRadioButton>(d, 1004));
                 },
                 {0, 1, 4, 5, 7, 8, 9, 13, 15, 16}},
        RowsCase{"H264BitRate",
                 4,
                 2,
                 [](MyDialog& d) {
                     // Same idea with radio 1003: row 2 gives way to row 3.
                     ChooseCodec(d, kCodecH264);
                     Click(Control<wxRadioButton>(d, 1003));
                 },
                 {0, 1, 3, 5, 7, 8, 9, 13, 15, 16}},
        RowsCase{"ProResWhateverTheTradeoff",
                 4,
                 2,
                 [](MyDialog& d) {
                     // A rate mode picked under H.264 does not follow into ProRes. The rows match
                     // plain ProRes422HQ, {0, 13, 15, 16}.
                     ChooseCodec(d, kCodecH264);
                     Click(Control<wxRadioButton>(d, 1004));
                     ChooseCodec(d, kCodecProRes422LT);
                 },
                 {0, 13, 15, 16}},
        RowsCase{"AacThenHap",
                 4,
                 2,
                 [](MyDialog& d) {
                     // Radio 1039 under H.264, then Hap: the rows are Hap's plus 14. Mp4H264
                     // likewise shows 14 where plain H264 shows 13, so the two rows swap with the
                     // audio codec the case names point to.
                     ChooseCodec(d, kCodecH264);
                     Click(Control<wxRadioButton>(d, 1039));
                     ChooseCodec(d, kCodecHap);
                 },
                 {0, 10, 11, 12, 14, 15, 16}},
        RowsCase{"Mp4H264", 4, 3, Choose(kCodecH264), {0, 1, 2, 5, 7, 8, 9, 14, 15, 16}},
        RowsCase{"PremiereProRes4444", 2, 2, Choose(kCodecProRes4444), {0, 13, 15, 16, 19}},
        RowsCase{"MediaEncoderMultiRender",
                 3,
                 2,
                 [](MyDialog& d) {
                     // On this host, ticking 1073 adds row 20 to the ProRes 4444 rows.
                     ChooseCodec(d, kCodecProRes4444);
                     Tick(Control<wxCheckBox>(d, 1073), true);
                 },
                 {0, 13, 15, 16, 19, 20}},
        RowsCase{"PremiereMultiRender",
                 2,
                 2,
                 [](MyDialog& d) {
                     ChooseCodec(d, kCodecProRes4444);
                     Tick(Control<wxCheckBox>(d, 1073), true);
                 },
                 {0, 13, 15, 16, 19, 20}},
        RowsCase{"PremiereMultiRenderOffAgain",
                 2,
                 2,
                 [](MyDialog& d) {
                     // Unticking 1073 takes row 20 away again, leaving the rows before the tick.
                     ChooseCodec(d, kCodecProRes4444);
                     Tick(Control<wxCheckBox>(d, 1073), true);
                     Tick(Control<wxCheckBox>(d, 1073), false);
                 },
                 {0, 13, 15, 16, 19}}),
    [](const auto& info) { return std::string(info.param.name); });

// RGB H.264 disables range, chroma and profile and resets range and chroma to entry 0. Ten bits or
// 4:2:2 lock the profile. On OK, each of chroma and bit depth is stored as its entry index plus
// one: entry 2 gives chroma 3, entry 0 gives bitDepth 1.
TEST_F(SettingsDialogTest, H264RgbAndTenBitsLockTheProfile) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->container = kContainerMov;
    info->codecKind = kCodecH265;
    info->colorRange = 2;
    info->chroma = 2;      // YUV 4:2:0
    info->h264Profile = 1; // Baseline
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        auto& range = Control<wxChoice>(dialog, 1026);
        auto& chroma = Control<wxChoice>(dialog, 1027);
        auto& profile = Control<wxChoice>(dialog, 1029);
        auto& depth = Control<wxChoice>(dialog, 1025);
        EXPECT_TRUE(profile.IsEnabled());
        // Under H.265, a stored profile of 1 still shows entry 0.
        EXPECT_EQ(profile.GetSelection(), 0);

        ChooseCodec(dialog, kCodecH264Rgb);
        EXPECT_FALSE(range.IsEnabled());
        EXPECT_FALSE(chroma.IsEnabled());
        EXPECT_EQ(range.GetSelection(), 0);
        EXPECT_EQ(chroma.GetSelection(), 0);
        EXPECT_FALSE(profile.IsEnabled());
        EXPECT_EQ(profile.GetStringSelection(), "Auto High Profiles (HDTV)");

        ChooseCodec(dialog, kCodecH264);
        EXPECT_TRUE(range.IsEnabled());
        EXPECT_TRUE(chroma.IsEnabled());
        ChooseEntry(chroma, 1); // YUV 4:2:0
        EXPECT_TRUE(profile.IsEnabled());
        ChooseEntry(profile, 1);
        ChooseEntry(depth, 1); // 10 bpc
        // Ten bits locks the profile and moves it to entry 2. That entry is stored as h264Profile
        // 3.
        EXPECT_FALSE(profile.IsEnabled());
        EXPECT_EQ(profile.GetSelection(), 2);
        ChooseEntry(depth, 0); // 8 bpc, chroma still 4:2:0
        // Going back to 8 bits with 4:2:0 unlocks the profile, which now shows the auto high entry
        // rather than the 1 picked before.
        EXPECT_TRUE(profile.IsEnabled());
        EXPECT_EQ(profile.GetStringSelection(), "Auto High Profiles (HDTV)");
        // 4:2:2 locks it again.
        ChooseEntry(chroma, 2);
        EXPECT_FALSE(profile.IsEnabled());
        PressOk(dialog);
    });
    EXPECT_EQ(info->codecKind, kCodecH264);
    EXPECT_EQ(info->chroma, 3);
    EXPECT_EQ(info->h264Profile, 3);
    EXPECT_EQ(info->bitDepth, 1);
}

// Box 1034 shows the inverse of hapSnappy: stored true shows unticked. Ticking it disables the
// chunks control and its slider. OK with the box ticked stores false, while chunks keep 4 although
// they were disabled.
TEST_F(SettingsDialogTest, DisablingSnappyDisablesChunksAndIsStoredInverted) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecHap;
    info->hapSnappy = true;
    info->hapChunks = 4;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        auto& snappy = Control<wxCheckBox>(dialog, 1034);
        auto& chunks = Control<qmSpinSlider>(dialog, 1036);
        EXPECT_FALSE(snappy.GetValue());
        EXPECT_TRUE(chunks.IsEnabled());
        EXPECT_EQ(chunks.intValue, 4);
        Tick(snappy, true);
        EXPECT_FALSE(chunks.IsEnabled());
        EXPECT_FALSE(chunks.slider->IsEnabled());
        Tick(snappy, false);
        EXPECT_TRUE(chunks.IsEnabled());
        Tick(snappy, true);
        PressOk(dialog);
    });
    EXPECT_FALSE(info->hapSnappy);
    EXPECT_EQ(info->hapChunks, 4u);
}

// The labels change wording with the value, and comparisons are exact, trailing spaces included.
// The last positions each slider is left at are what OK stores.
TEST_F(SettingsDialogTest, SliderLabels) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecH265;
    info->audioCodec = kAudioCodecAac;
    const int result = OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        auto& audio = Control<qmSpinSlider>(dialog, 1043);
        EXPECT_EQ(audio.label->GetLabel(), "(Auto Mode)                   ");
        MoveSlider(audio, 100);
        EXPECT_EQ(audio.label->GetLabel(), "104 kbps / Stereo Track ");

        auto& bitrate = Control<qmSpinSlider>(dialog, 1009);
        // Position 0 gives 0.01 Mbps, shown as "=10 kbps". At position 2000 the label is just the
        // unit.
        MoveSlider(bitrate, 0);
        EXPECT_DOUBLE_EQ(bitrate.realValue, 0.01);
        EXPECT_EQ(bitrate.label->GetLabel(), "=10 kbps");
        MoveSlider(bitrate, 2000);
        EXPECT_EQ(bitrate.label->GetLabel(), "mbps");

        auto& fileSize = Control<qmSpinSlider>(dialog, 1011);
        for (const auto& [typed, label] :
             {std::pair{"0.05", "=50.0 MB"}, std::pair{"0.5", "=500 MB"}, std::pair{"12", "GB"}}) {
            TypeIntoSpin(fileSize, typed);
            EXPECT_EQ(fileSize.label->GetLabel(), label) << typed;
        }

        auto& speed = Control<qmSpinSlider>(dialog, 1014);
        MoveSlider(speed, 0);
        EXPECT_EQ(speed.label->GetLabel(), "Veryslow");
        MoveSlider(speed, 8);
        EXPECT_EQ(speed.label->GetLabel(), "! Ultrafast !");

        auto& gop = Control<qmSpinSlider>(dialog, 1032);
        // Gop bands as checked: 0 is auto, 1 is all-intra, 30 is still short, 31 is plain and 150
        // is long.
        for (const auto& [position, label] :
             {std::pair{0, " (Auto Mode)"}, std::pair{1, " (All-Intra)"},
              std::pair{30, " Frames (Short)"}, std::pair{31, " Frames"},
              std::pair{150, " Frames (Long)"}}) {
            MoveSlider(gop, position);
            EXPECT_EQ(gop.label->GetLabel(), label) << position;
        }
        PressOk(dialog);
    });
    // Each stored value is the last one set on its control: speed 8, gop 150, file size 12.0, and
    // audio 104 from the move to 100.
    EXPECT_EQ(result, kCodecDialogOk);
    EXPECT_EQ(info->audioKbps, 104u);
    EXPECT_EQ(info->speed, 8u);
    EXPECT_EQ(info->gop, 150u);
    EXPECT_DOUBLE_EQ(info->fileSizeGB, 12.0);
}

// Loaded values must reach the labels without any user action. A file-size rate mode also selects
// radio 1004 and makes TradeoffMode() return 3.
TEST_F(SettingsDialogTest, LoadedValuesReachTheLabels) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecH265;
    info->rateMode = kRateFileSize;
    info->speed = 8;
    info->fileSizeGB = 8.03;
    info->gop = 31;
    info->audioKbps = 100;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1014).label->GetLabel(), "! Ultrafast !");
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1011).label->GetLabel(), "=8030 MB");
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1032).label->GetLabel(), " Frames");
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1043).label->GetLabel(),
                  "104 kbps / Stereo Track ");
        EXPECT_TRUE(Control<wxRadioButton>(dialog, 1004).GetValue());
        EXPECT_EQ(dialog.TradeoffMode(), 3);
        PressCancel(dialog);
    });

    // Left at its ConfirmedSettings value, the file size shows "=700 MB", that is 0.7 GB, the same
    // figure the repair test falls back to.
    auto defaults = ConfirmedSettings();
    defaults->codecKind = kCodecH265;
    defaults->rateMode = kRateFileSize;
    OpenDialog(*host, *defaults, 0, [&](MyDialog& dialog) {
        EXPECT_EQ(Control<qmSpinSlider>(dialog, 1011).label->GetLabel(), "=700 MB");
        PressCancel(dialog);
    });
}

// With every choice cleared to wxNOT_FOUND, OK stores a fallback for each one. By the plus-one
// rule, chroma, depth and range 1 mean entry 0, and profile 3 means entry 2.
TEST_F(SettingsDialogTest, AChoiceWithoutSelectionTakesItsFallback) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecHap;
    info->hapDxtEncoder = 3;
    info->vrMode = 4;
    info->tune = 3;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        for (int id : {1006, 1025, 1026, 1027, 1029, 1030, 1045, 1047})
            Control<wxChoice>(dialog, id).SetSelection(wxNOT_FOUND);
        PressOk(dialog);
    });
    EXPECT_EQ(info->codecKind, kCodecH264);
    EXPECT_EQ(info->hapDxtEncoder, 2);
    EXPECT_EQ(info->vrMode, 1);
    EXPECT_EQ(info->tune, 1);
    EXPECT_EQ(info->h264Profile, 3);
    EXPECT_EQ(info->bitDepth, 1);
    EXPECT_EQ(info->colorRange, 1);
    EXPECT_EQ(info->chroma, 1);
}

// Opened on page 1. Cancel leaves the INI byte for byte even after boxes were ticked. OK writes
// the outer window size, the version and each box as "1" or "0". A starting windowWidth of "-1"
// means no size is stored yet.
TEST_F(SettingsDialogTest, OkSavesSizeAndSwitchesCancelKeepsTheFileByteForByte) {
    auto host = MakeHost(kHostDesktop);
    ASSERT_EQ(ConfigValue("windowWidth"), "-1");
    const std::string before = ReadFile(ConfigIniPath());
    auto info = ConfirmedSettings();
    int result = OpenDialog(*host, *info, 1, [&](MyDialog& dialog) {
        Tick(Control<wxCheckBox>(dialog, 1064), true);
        Tick(Control<wxCheckBox>(dialog, 1067), true);
        PressCancel(dialog);
    });
    EXPECT_EQ(result, kCodecDialogCancelled);
    EXPECT_EQ(ReadFile(ConfigIniPath()), before);

    wxSize outer;
    result = OpenDialog(*host, *info, 1, [&](MyDialog& dialog) {
        auto& log = Control<wxCheckBox>(dialog, 1064);
        EXPECT_FALSE(log.GetValue());
        EXPECT_TRUE(Control<wxCheckBox>(dialog, 1071).GetValue()); // timecode is on by default
        Tick(log, true);
        Tick(Control<wxCheckBox>(dialog, 1067), true);
        Tick(Control<wxCheckBox>(dialog, 1063), true);
        Tick(Control<wxCheckBox>(dialog, 1070), true);
        Tick(Control<wxCheckBox>(dialog, 1071), false);
        Tick(Control<wxCheckBox>(dialog, 1072), true);
        // The outer size is read from GetSize, so the saved width and height include the frame.
        outer = dialog.GetSize();
        PressOk(dialog);
    });
    EXPECT_EQ(result, kCodecDialogOk);
    ASSERT_GT(outer.GetWidth(), 0);
    EXPECT_EQ(ConfigValue("windowWidth"), std::to_string(outer.GetWidth()));
    EXPECT_EQ(ConfigValue("windowHeight"), std::to_string(outer.GetHeight()));
    EXPECT_EQ(ConfigValue("version"), "11202");
    EXPECT_EQ(ConfigValue("writeLog"), "1");
    EXPECT_EQ(ConfigValue("disableAVX512"), "1");
    EXPECT_EQ(ConfigValue("openDirEnd"), "1");
    EXPECT_EQ(ConfigValue("appendEncodingOptions"), "1");
    EXPECT_EQ(ConfigValue("metadataTimecode"), "0");
    EXPECT_EQ(ConfigValue("enableXmp"), "1");

    // The next dialog opens at the saved size, without refitting.
    auto reloaded = MakeHost(kHostDesktop);
    // A fresh host reads the saved size back, and the dialog opens at exactly that size. Close
    // ends it without OK.
    OpenDialog(*reloaded, *info, 0, [&](MyDialog& dialog) {
        EXPECT_EQ(dialog.GetSize(), outer);
        EXPECT_TRUE(Control<wxCheckBox>(dialog, 1064).GetValue());
        dialog.Close();
    });
}

// The control with the keyboard goes with its row when another codec hides the row: the real
// Esc key still cancels.
TEST_F(SettingsDialogTest, EscAfterTheRowWithTheKeyboardWasHiddenCancels) {
    // Guards the case where the focused control is hidden, so Esc must still reach the dialog.
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    const int result = OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        auto& quality = Control<qmSpinSlider>(dialog, 1008);
        // Focus must really arrive before the codec changes. Otherwise the case would not test a
        // hidden focused control, so it stops here if focus never comes.
        quality.slider->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == quality.slider; }));
        ChooseCodec(dialog, kCodecProRes422HQ);
        // Lets pending layout and show/hide events run, so the row is truly off the screen before
        // the key is sent.
        Pump(30);
        ASSERT_FALSE(quality.IsShownOnScreen());
        // A real key through the system input simulator rather than a synthetic event. The pump
        // then waits until the dialog is no longer modal.
        wxUIActionSimulator().Char(WXK_ESCAPE);
        PumpUntil([&] { return !dialog.IsModal(); });
    });
    EXPECT_EQ(result, kCodecDialogCancelled);
}

// Neither the close box nor Esc keeps anything, even after a codec change and a ticked box: the
// record bytes, the INI file and host->openDirEnd all stay as they were.
TEST_F(SettingsDialogTest, CloseBoxAndEscKeepNothing) {
    auto host = MakeHost(kHostDesktop);
    const std::string before = ReadFile(ConfigIniPath());
    auto info = ConfirmedSettings();
    info->codecKind = kCodecProRes422LT;
    const tvxOS record = RecordOf(*info);
    int result = OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        ChooseCodec(dialog, kCodecHap);
        Tick(Control<wxCheckBox>(dialog, 1063), true);
        dialog.Close();
    });
    EXPECT_EQ(result, kCodecDialogCancelled);
    result = OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        ChooseCodec(dialog, kCodecHap);
        // What the toolkit sends first for a key, to the control with the keyboard and up to
        // the dialog.
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        auto& box = Control<wxCheckBox>(dialog, 1034);
        esc.SetEventObject(&box);
        // Sent to the checkbox, so it has to travel up to the dialog as a char hook would.
        box.ProcessWindowEvent(esc);
    });
    EXPECT_EQ(result, kCodecDialogCancelled);
    EXPECT_EQ(RecordOf(*info).bytes, record.bytes);
    EXPECT_EQ(ReadFile(ConfigIniPath()), before);
    EXPECT_FALSE(host->openDirEnd);
}

TEST_F(SettingsDialogTest, PremiereHasNoXmpBoxAndKeepsItsStoredValue) {
    // The INI is written before MakeHost, so the host loads enableXmp as true.
    WriteConfigIni("enableXmp=1\nversion=11202\n");
    auto host = MakeHost(kHostPremierePro);
    ASSERT_TRUE(host->enableXmp);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecProRes4444;
    info->alphaDepth8 = true;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        // Premiere's title and stay-on-top style. Box 1072 is absent, but enableXmp stays "1"
        // after OK.
        EXPECT_EQ(dialog.GetTitle(), "Tessavox 1.12.2 for Premiere Pro");
        EXPECT_TRUE(dialog.GetWindowStyleFlag() & wxSTAY_ON_TOP);
        EXPECT_EQ(FindControl<wxCheckBox>(&dialog, 1072), nullptr);
        // Collects which of the three boxes exist, in order, to show that only 1072 is missing.
        std::vector<int> group;
        for (int id : {1070, 1071, 1072}) {
            if (FindControl<wxCheckBox>(&dialog, id) != nullptr)
                group.push_back(id);
        }
        EXPECT_EQ(group, (std::vector<int>{1070, 1071}));
        PressOk(dialog);
    });
    EXPECT_EQ(ConfigValue("enableXmp"), "1");
    // On this host OK clears alphaDepth8. The Desktop case keeps it.
    EXPECT_FALSE(info->alphaDepth8);
}

// Desktop has all three boxes and no stay-on-top. Box 1073 opens unticked despite a stored true,
// so OK stores false. alphaDepth8 stays true.
TEST_F(SettingsDialogTest, DesktopHasThreeBoxesAndNoMultiRender) {
    auto host = MakeHost(kHostDesktop);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecProRes4444;
    info->alphaDepth8 = true;
    info->workflowRenderMarkers = true;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Tessavox 1.12.2 for Desktop");
        EXPECT_FALSE(dialog.GetWindowStyleFlag() & wxSTAY_ON_TOP);
        for (int id : {1070, 1071, 1072})
            EXPECT_NE(FindControl<wxCheckBox>(&dialog, id), nullptr) << id;
        EXPECT_FALSE(Control<wxCheckBox>(dialog, 1073).GetValue());
        EXPECT_TRUE(Control<wxRadioButton>(dialog, 1016).GetValue());
        PressOk(dialog);
    });
    EXPECT_FALSE(info->workflowRenderMarkers);
    EXPECT_TRUE(info->alphaDepth8);
}

TEST_F(SettingsDialogTest, PremiereKeepsMultiRender) {
    // On the media-encoder host the multi-render box loads ticked and rows 19 and 20 show.
    auto host = MakeHost(kHostMediaEncoder);
    auto info = ConfirmedSettings();
    info->codecKind = kCodecProRes422HQ;
    info->workflowRenderMarkers = true;
    info->workflowRemoveDuplicateMarkers = true;
    OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
        EXPECT_TRUE(dialog.GetWindowStyleFlag() & wxSTAY_ON_TOP);
        auto& multiRender = Control<wxCheckBox>(dialog, 1073);
        EXPECT_TRUE(multiRender.GetValue());
        EXPECT_EQ(VisibleRows(dialog), (std::set<int>{0, 13, 15, 16, 19, 20}));
        // A real click takes the remove-duplicates row away.
        ASSERT_TRUE(MovePointerOnto(multiRender, multiRender.GetScreenPosition() + wxPoint(8, 8)));
        wxUIActionSimulator().MouseClick();
        EXPECT_TRUE(PumpUntil([&] { return !multiRender.GetValue(); }));
        EXPECT_TRUE(PumpUntil([&] { return !dialog.EncodingGrid()->Rows()[20]->visible; }));
        EXPECT_EQ(VisibleRows(dialog), (std::set<int>{0, 13, 15, 16, 19}));
        PressOk(dialog);
    });
    EXPECT_FALSE(info->workflowRenderMarkers);
    // The remove-duplicates flag keeps its stored true even though its row was hidden.
    EXPECT_TRUE(info->workflowRemoveDuplicateMarkers);
}

// Widening by 300 px grows only column 1 of the settings grid. The label's width and the box's x
// stay fixed, and the label keeps its line break.
TEST_F(SettingsDialogTest, WideningTheDialogWidensTheBoxColumnOnly) {
    auto host = MakeHost(kHostAfterEffects);
    auto info = ConfirmedSettings();
    OpenDialog(*host, *info, 1, [&](MyDialog& dialog) {
        auto& label = Control<wxStaticText>(dialog, 1069);
        auto& box = Control<wxCheckBox>(dialog, 1072);
        const int labelWidth = label.GetSize().GetWidth();
        const int columnStart = box.GetPosition().x;
        // The page sizer must be a flex grid for its column widths to be read; if not, the case
        // stops here.
        auto* grid = dynamic_cast<wxFlexGridSizer*>(dialog.settingsPage->GetSizer());
        ASSERT_NE(grid, nullptr);
        const int columnWidth = grid->GetColWidths()[1];
        dialog.SetSize(dialog.GetSize() + wxSize(300, 0));
        EXPECT_TRUE(PumpUntil([&] { return grid->GetColWidths()[1] > columnWidth; }))
            << grid->GetColWidths()[1];
        EXPECT_EQ(label.GetSize().GetWidth(), labelWidth);
        EXPECT_EQ(box.GetPosition().x, columnStart);
        EXPECT_EQ(label.GetLabelText(), "Filename\n& Metadata");
        PressCancel(dialog);
    });
}

// A 100000 stored size is capped to the screen without refitting. Sizes of 0, or -5 and -1, count
// as none, so the window is fitted: size equals minimum size and width is at most 1024.
TEST_F(SettingsDialogTest, StoredWindowSizesAreKeptWithinTheScreen) {
    const wxSize screen = wxGetDisplaySize();
    struct Case {
        const char* size;
        bool fitted;
    };
    for (const Case& c : {Case{"windowWidth=100000\nwindowHeight=100000\n", false},
                          Case{"windowWidth=0\nwindowHeight=0\n", true},
                          Case{"windowWidth=-5\nwindowHeight=-1\n", true}}) {
        WriteConfigIni(std::string(c.size) + "version=11202\n");
        auto host = MakeHost(kHostDesktop);
        ASSERT_FALSE(host->updated);
        auto info = ConfirmedSettings();
        OpenDialog(*host, *info, 0, [&](MyDialog& dialog) {
            const wxSize size = dialog.GetSize();
            EXPECT_GT(size.GetWidth(), 100) << c.size;
            EXPECT_GT(size.GetHeight(), 100) << c.size;
            EXPECT_LE(size.GetWidth(), screen.GetWidth()) << c.size;
            EXPECT_LE(size.GetHeight(), screen.GetHeight()) << c.size;
            if (c.fitted) {
                // Fitted to the content, which the shell caps at 1024.
                EXPECT_LE(size.GetWidth(), 1024) << c.size;
                EXPECT_EQ(size, dialog.GetMinSize()) << c.size;
            }
            PressCancel(dialog);
        });
    }
}

// The pages' area of a screenshot (between the accent lines under the tabs and above the bottom
// bar), row by row.
std::vector<std::uint8_t> PageArea(const Screenshot& shot, const DialogLandmarks& marks) {
    // The row stride is width times 3 RGB bytes. The slice runs from the row after tabBaseline up
    // to, but not including, bottomSeparator. For example, width 1000, baseline 40 and separator
    // 700 give bytes 123000 to 2100000.
    const std::size_t row = std::size_t(shot.width) * 3;
    return {shot.rgb.begin() + std::ptrdiff_t(row * (marks.tabBaseline + 1)),
            shot.rgb.begin() + std::ptrdiff_t(row * marks.bottomSeparator)};
}

// Each page as a user first sees it, kept as an artefact: the shot shows the dialog's four tabs
// with that page's own tab selected, and a page unlike the others.
TEST_F(SettingsDialogTest, ScreenshotsOfEachPageWithTheDefaults) {
    auto host = MakeHost(kHostDesktop);
    // A default wxCodecInfo, the new record a host holds.
    wxCodecInfo info;
    OpenDialog(*host, info, 0, [&](MyDialog& dialog) {
        std::map<std::string, std::vector<std::uint8_t>> pages;
        // Only pages 0, 1 and 3 are shot.
        for (const auto& [page, name] :
             {std::pair{0, "dialog-encoding"}, std::pair{1, "dialog-settings"},
              std::pair{3, "dialog-about"}}) {
            ClickTab(dialog, page);
            const std::optional<Screenshot> shot = SaveScreenshot(dialog, name);
            // Records the failure and goes on, so the remaining pages still get their shots.
            if (!shot) {
                ADD_FAILURE() << name << ": the dialog is not on the screen";
                continue;
            }
            const std::optional<DialogLandmarks> marks = FindDialogLandmarks(*shot);
            if (!marks) {
                ADD_FAILURE() << name << ": the shot shows no tab strip of four tabs";
                continue;
            }
            // The highlighted tab found in the pixels must be the page just clicked.
            EXPECT_EQ(marks->selectedTab, page) << name;
            const std::vector<std::uint8_t> area = PageArea(*shot, *marks);
            // Every page area must differ from each earlier one, so a tab click that left the old
            // page showing fails.
            for (const auto& [earlier, earlierArea] : pages)
                EXPECT_TRUE(area != earlierArea) << name << " shows the same page as " << earlier;
            pages[name] = area;
        }
        PressCancel(dialog);
    });
}

} // namespace
