// The settings dialog's pure parts: codec list and entries, slider labels, help texts, the
// hover pick and the sizes it takes from the screen. No display needed.
#include "core/model/CodecTables.h"
#include "ui/dialog/CodecList.h"
#include "ui/dialog/DialogGeometry.h"
#include "ui/dialog/EncodingLabels.h"
#include "ui/dialog/HelpTexts.h"
#include "ui/dialog/HoverRect.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(CodecList, MovListsEveryKindInDisplayOrder) {
    const tvx::CodecList list = tvx::BuildCodecList(kContainerMov);
    // Kinds in display order for the mov container: 15 entries, and their order is not the order
    // of their ids.
    const std::vector<int64_t> expected = {1, 14, 2, 3, 4, 5, 6, 7, 13, 11, 8, 12, 9, 10, 15};
    ASSERT_EQ(list.count, expected.size());
    for (size_t position = 0; position < expected.size(); ++position) {
        EXPECT_EQ(list.codecAtPosition[position], expected[position]) << position;
        // positionOfCodec is the inverse of codecAtPosition: for each position p,
        // positionOfCodec[codecAtPosition[p]] is p.
        EXPECT_EQ(list.positionOfCodec[static_cast<size_t>(expected[position])], position);
    }
    // An unchosen container lists the same.
    EXPECT_EQ(tvx::BuildCodecList(kContainerNotChosen).codecAtPosition, list.codecAtPosition);
}

// mp4 lists four kinds, in this order.
TEST(CodecList, Mp4ListsTheX26xKindsOnly) {
    const tvx::CodecList list = tvx::BuildCodecList(kContainerMp4);
    ASSERT_EQ(list.count, 4u);
    EXPECT_EQ(list.codecAtPosition[0], kCodecH264);
    EXPECT_EQ(list.codecAtPosition[1], kCodecH264YouTube);
    EXPECT_EQ(list.codecAtPosition[2], kCodecH264Rgb);
    EXPECT_EQ(list.codecAtPosition[3], kCodecH265);
    // A kind that is not listed has position 0, like the first entry.
    EXPECT_EQ(list.positionOfCodec[kCodecProRes422HQ], 0u);
    EXPECT_EQ(list.positionOfCodec[kCodecH265], 3u);
}

// Entries have a fixed width: a marker column holding A and I, left blank where a kind lacks a
// marker, then the kind's name. Ids outside the known kinds, such as 0 and 16, give an empty
// string.
TEST(CodecList, EntriesCarryTheCapabilityPrefix) {
    struct Case {
        int64_t kind;
        const char* entry;
    };
    const Case cases[] = {
        {kCodecH264, " I       H.264 (x264)"},
        {kCodecH264YouTube, "         H.264 Youtube Upload (x264)"},
        {kCodecH264Rgb, "         H.264 RGB (x264)"},
        {kCodecProRes4444, " A I   ProRes 4444"},
        {kCodecProRes4444XQ, " A I   ProRes 4444 XQ"},
        {kCodecHap, " A     Hap / Hap Alpha"},
        {kCodecHapQ, " A     Hap Q / Hap Q Alpha"},
        {kCodecProRes422HQ, " I       ProRes 422 HQ"},
        {kCodecAnimatedGif, "         Animated GIF (Experimental)"},
        {0, ""},
        {16, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tvx::CodecChoiceEntry(c.kind), c.entry) << c.kind;
}

TEST(SliderLabels, Speed) {
    const char* expected[] = {"Veryslow", "Slower",   "Slow",      "Medium",       "Fast",
                              "Faster",   "Veryfast", "Superfast", "! Ultrafast !"};
    // Values 0 to 8 map to nine preset words; each call returns true and replaces the old text
    // completely.
    for (int value = 0; value <= 8; ++value) {
        wxString text = "     ";
        EXPECT_TRUE(tvx::FormatSpeedLabel(value, text));
        EXPECT_EQ(text, expected[value]);
    }
    wxString text = "kept";
    // Values outside 0 to 8 leave the text as it was, here "kept".
    tvx::FormatSpeedLabel(9, text);
    EXPECT_EQ(text, "kept");
    tvx::FormatSpeedLabel(-1, text);
    EXPECT_EQ(text, "kept");
}

TEST(SliderLabels, BitrateAndFileSize) {
    struct Case {
        bool fileSize;
        double value;
        const char* text;
    };
    // Bitrates below 1 are written in kbps as the value times 1000, so 0.29 gives 290; from 1
    // upwards the label is only "mbps". File sizes below 0.1 show megabytes with one decimal, so
    // 0.0999 gives 99.9; from 0.1 to below 10 they show whole megabytes, and from 10 upwards only
    // "GB". The double nearest to 8.03 lies slightly below it, so truncating 8.03 times 1000 would
    // give 8029.
    const Case cases[] = {
        {false, 0.01, "=10 kbps"},
        {false, 0.25, "=250 kbps"},
        {false, 0.29, "=290 kbps"},
        {false, 0.999, "=999 kbps"},
        {false, 1.0, "mbps"},
        {false, 900.0, "mbps"},
        {true, 0.05, "=50.0 MB"},
        {true, 0.001, "=1.0 MB"},
        {true, 0.0999, "=99.9 MB"},
        {true, 0.1, "=100 MB"},
        {true, 0.5, "=500 MB"},
        {true, 0.7, "=700 MB"},
        // A whole number of megabytes never loses one to the binary fraction.
        {true, 8.03, "=8030 MB"},
        {true, 4.35, "=4350 MB"},
        {true, 9.999, "=9999 MB"},
        {true, 10.0, "GB"},
        {true, 12.0, "GB"},
    };
    for (const Case& c : cases) {
        wxString text;
        if (c.fileSize)
            EXPECT_TRUE(tvx::FormatFileSizeLabel(c.value, text));
        else
            EXPECT_TRUE(tvx::FormatBitrateLabel(c.value, text));
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST(SliderLabels, GopPercentAndAudio) {
    const std::pair<int, const char*> gops[] = {
        {0, " (Auto Mode)"}, {1, " (All-Intra)"}, {2, " Frames (Short)"},  {30, " Frames (Short)"},
        {31, " Frames"},     {149, " Frames"},    {150, " Frames (Long)"}, {300, " Frames (Long)"}};
    for (const auto& [value, expected] : gops) {
        wxString text;
        tvx::FormatGopLabel(value, text);
        EXPECT_EQ(text, expected) << value;
    }
    // The percentage is 10 plus 5 per step: step 8 gives 50 and step 18 gives 100.
    const std::pair<int, const char*> steps[] = {{0, "10 %"}, {8, "50 %"}, {18, "100 %"}};
    for (const auto& [value, expected] : steps) {
        wxString text;
        tvx::FormatPercentLabel(value, text);
        EXPECT_EQ(text, expected) << value;
    }
    wxString text;
    tvx::FormatAudioBitrateLabel(0, text);
    // The auto label is padded with spaces to 30 characters. In the other labels the trailing
    // space is part of the expected text.
    EXPECT_EQ(text, "(Auto Mode)                   ");
    EXPECT_EQ(text.length(), 30u);
    tvx::FormatAudioBitrateLabel(100, text);
    // Each value shown is raised to the next multiple of 8 at or above it: 100 gives 104, 104
    // stays 104, 1 gives 8, and RoundAudioKbps(511) gives 512.
    EXPECT_EQ(text, "104 kbps / Stereo Track ");
    tvx::FormatAudioBitrateLabel(104, text);
    EXPECT_EQ(text, "104 kbps / Stereo Track ");
    tvx::FormatAudioBitrateLabel(1, text);
    EXPECT_EQ(text, "8 kbps / Stereo Track ");
    EXPECT_EQ(tvx::RoundAudioKbps(0), 0u);
    EXPECT_EQ(tvx::RoundAudioKbps(511), 512u);
}

TEST(HelpTexts, SpeedWordsFollowTradeoffAndYouTube) {
    struct Case {
        int tradeoff;
        int64_t kind;
        bool quality;
    };
    // The quality wording appears when the tradeoff is 1 or when the kind is H.264 YouTube,
    // whatever its tradeoff; every other case gets the bitrate wording.
    const Case cases[] = {{1, kCodecH264, true},
                          {2, kCodecH264, false},
                          {3, kCodecH265, false},
                          {2, kCodecH264YouTube, true},
                          {1, kCodecH264YouTube, true}};
    for (const Case& c : cases) {
        // The third member is false here. With true, as in the check after the loop, one more
        // sentence follows "never for final renders".
        const wxString text = tvx::SpeedHelpText({c.tradeoff, c.kind, false});
        EXPECT_TRUE(text.StartsWith("Video encoding speed defines how much time the algorithm "
                                    "should spend optimizing compression, while keeping the "
                                    "same " +
                                    wxString(c.quality ? "quality." : "bitrate.")))
            << text;
        EXPECT_EQ(text.Contains("for lower filesize but slow"), c.quality) << text;
        EXPECT_EQ(text.Contains("but higher filesize :"), c.quality) << text;
        EXPECT_EQ(text.Contains("for higher quality but slow"), !c.quality) << text;
        EXPECT_EQ(text.Contains("but lower quality :"), !c.quality) << text;
        const bool youtube = c.kind == kCodecH264YouTube;
        // The YouTube kind swaps the quick-preview advice for the slow-connection advice.
        EXPECT_EQ(text.Contains("if you have a slow internet connection"), youtube);
        EXPECT_EQ(text.Contains("for a quick preview render"), !youtube);
        EXPECT_TRUE(text.EndsWith("never for final renders")) << text;
    }
    EXPECT_TRUE(tvx::SpeedHelpText({1, kCodecH264, true})
                    .EndsWith("never for final renders\r\n\r\n Above 6 should be faster than "
                              "Adobe H264 compressor"));
}

TEST(HelpTexts, TextsByIdAndTheirExactBeginnings) {
    // Default-constructed facts are enough for every id checked here.
    const tvx::HelpTextFacts facts;
    struct Case {
        int id;
        const char* begins;
    };
    const Case cases[] = {
        {1001, "Choose the compression method based on how the video will be used :"},
        {1004, "Choose the compression method based on how the video will be used :"},
        {1006, "Codecs currently available are :"},
        {1008, "x264 and x265 video quality translates to a CRF (Constant Rate Factor)"},
        {1009, "Bitrate compression attempts to compress video chunks to a target size.This"},
        {1011, "You can let Tessavox try to target a certain filesize. \r\nInternally"},
        {1014, "Video encoding speed defines"},
        {1017, "Defines the bit depth of your Alpha."},
        {1023, "Adds the \"faststart\" option that optimizes video for faster streaming"},
        {1026, "[Advanced Users Only]\r\nColors settings :"},
        {1029, "[Advanced Users Only]\r\n Tuning : gives the x264 encoder information"},
        {1032, "[Advanced Users Only]\r\n Maximum number of P and B frames created for every "
               "key I frames :"},
        {1033, "Disable compression with the lossless Snappy algorithm"},
        {1035, "When Snappy compression is used you may choose the numbers of chunks"},
        {1040, "[Advanced Users Only]\r\nChoose here your audio codec :"},
        {1043, "[Advanced Users Only]\r\nChoose here your AAC bitrate"},
        {1045, "3D / VR Metadata to be written in the output file."},
        {1047, "Different algorithms for the DXT texture encoding can be choosen for Hap / Hap "
               "Alpha :"},
        {1048, "Reduce the output resolution to reduce filesize"},
        {1051, "Reduce the number of color to reduce filesize and quality, 100% is 256."},
        {1062, "Workflow settings such as opening the target render"},
        {1063, "At the end of each render, it will open Windows Explorer / OSX Finder"},
        {1064, "ffvantor log contains precious information"},
        {1066, "By default if your CPU supports AVX512"},
        {1069, "All relevant options going to change the render's filename and inside metadata"},
        {1070, "For example if you're rendering 'Render.mov'"},
        {1071, "Add the timecode track metadata"},
        {1072, "Add a 'fake' Adobe XMP inside your ProRes / H264 / H265 renders' metadata, with "
               "a link to the AE project."},
        {1073, "MultiRender lets you batch export parts of your timeline according to its "
               "markers :"},
        {1098, "MultiRender lets you batch export"},
    };
    for (const Case& c : cases) {
        const std::optional<wxString> text = tvx::HelpTextFor(c.id, facts);
        ASSERT_TRUE(text.has_value()) << c.id;
        // Only the opening of each text is compared. FromUTF8 keeps the literal's bytes read as
        // UTF-8.
        EXPECT_TRUE(text->StartsWith(wxString::FromUTF8(c.begins))) << c.id << ": " << *text;
    }
    // Ids that lie between known ids, such as 1010, 1012, 1041 and 1075, have no text, just as
    // negative and small ids have none.
    for (const int id : {-1, 0, 1, 2, 3, 1010, 1012, 1041, 1075, 1099})
        EXPECT_FALSE(tvx::HelpTextFor(id, facts).has_value()) << id;
}

TEST(HelpTexts, MiscEndingFollowsTradeoff) {
    // Tradeoff 1 ends with the file-size wording; tradeoffs 2 and 3 end with the wording about
    // bitrate and quality.
    EXPECT_TRUE(tvx::MiscHelpText(1).EndsWith(
        "not powerful enough or not up-to-date, but for the same quality it will make the file "
        "a little bigger."));
    EXPECT_TRUE(
        tvx::MiscHelpText(2).EndsWith(", but for the same bitrate it will reduce video quality."));
    EXPECT_TRUE(tvx::MiscHelpText(3).EndsWith("reduce video quality."));
}

TEST(HelpTexts, SummaryAndNotices) {
    // The re-import line appears only when the third argument is true, and its Yes or No follows
    // the fourth. The summary always ends with a blank line.
    EXPECT_EQ(tvx::SettingsSummaryText("H264 Q=70 S=5", "AAC 256k", true, true),
              "Video : H264 Q=70 S=5\nAudio : AAC 256k\nRe-importable into Adobe without color "
              "shift : Yes\n\n");
    EXPECT_EQ(tvx::SettingsSummaryText("H264 RGB Q=70 S=5", "AAC 256k", true, false),
              "Video : H264 RGB Q=70 S=5\nAudio : AAC 256k\nRe-importable into Adobe without "
              "color shift : No\n\n");
    EXPECT_EQ(tvx::SettingsSummaryText("ProRes HQ", "WAV PCM", false, true),
              "Video : ProRes HQ\nAudio : WAV PCM\n\n");
    // The folder and the reason are inserted as given, the reason after a blank line.
    EXPECT_EQ(tvx::EncoderMissingNotice("/opt/plug/", "file doesn't exists !"),
              "\n\nffvantor executable was not found or not up-to-date !\nPlease reinstall the "
              "plugin by downloading again the installer and launching it again. ffvantor should "
              "be next to the plugins in the folder : /opt/plug/\n\nfile doesn't exists !");
    EXPECT_EQ(tvx::EncoderFoundTail("ffvantor version 4.1-103"), " !\nffvantor version 4.1-103");
}

// A point hits a rectangle when its squared distance to it, 0 inside or on the edge, is below 9.
// Two pixels off gives 4, a 2+2 diagonal gives 8, and three pixels off gives 9, which misses. The
// nearest rectangle wins, and an earlier one wins a tie. A point near none gives 1, while a count
// of zero or a null array gives -1.
TEST(HoverPick, NearestFirstWithinThreePixels) {
    const tvx::HoverRect rects[] = {
        {10, 10, 20, 10, 1006}, // x 10..30, y 10..20
        {10, 30, 20, 10, 1002}, // y 30..40
        {10, 30, 20, 10, 1003}, // the same place, collected later
        {100, 10, 5, 5, 1008},
    };
    struct Case {
        const char* name;
        int x, y, id;
    };
    const Case cases[] = {
        {"inside", 15, 15, 1006},
        {"on the edge", 30, 20, 1006},
        {"two pixels off", 32, 15, 1006},
        {"diagonal 2+2 is 8", 32, 22, 1006},
        {"three pixels off", 33, 15, 1},
        {"diagonal 3+0 beyond", 10, 7, 1},
        {"overlap: the first collected wins", 15, 35, 1002},
        {"between two, equally near: the first", 15, 25, 1},
        {"far from all", 500, 500, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tvx::PickHoverId(rects, 4, c.x, c.y), c.id) << c.name;
    EXPECT_EQ(tvx::PickHoverId(rects, 0, 15, 15), -1);
    EXPECT_EQ(tvx::PickHoverId(nullptr, 3, 15, 15), -1);
    // Equally near at d < 9: the first collected.
    EXPECT_EQ(tvx::PickHoverId(rects, 4, 15, 21), 1006);
    EXPECT_EQ(tvx::PickHoverId(rects, 4, 15, 29), 1002);
}

// Each side is treated on its own: zero or negative becomes -1, and a positive value is capped at
// the screen, so 1201 becomes 1200.
TEST(DialogGeometry, StoredSizeIsClampedToTheScreen) {
    const wxSize screen(1600, 1200);
    EXPECT_EQ(tvx::StoredDialogSize(-1, -1, screen), wxSize(-1, -1));
    EXPECT_EQ(tvx::StoredDialogSize(1100, 900, screen), wxSize(1100, 900));
    EXPECT_EQ(tvx::StoredDialogSize(0, 0, screen), wxSize(-1, -1));
    EXPECT_EQ(tvx::StoredDialogSize(-7, 500, screen), wxSize(-1, 500));
    EXPECT_EQ(tvx::StoredDialogSize(100000, 100000, screen), wxSize(1600, 1200));
    EXPECT_EQ(tvx::StoredDialogSize(1600, 1201, screen), wxSize(1600, 1200));
}

TEST(DialogGeometry, HelpTextHeightByScreen) {
    EXPECT_EQ(tvx::HelpTextHeight(800, 15), 5 * 15 * 15 / 10);
    EXPECT_EQ(tvx::HelpTextHeight(801, 15), 16 * 15 * 15 / 10);
    EXPECT_EQ(tvx::HelpTextHeight(1200, 13), 312);
}

} // namespace
