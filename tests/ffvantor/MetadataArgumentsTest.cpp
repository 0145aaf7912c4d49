// Which metadata a command line asks for, what ffmpeg still gets, and which lines are refused
// before ffmpeg starts.

#include "ffvantor/MetadataArguments.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using tvx::ffvantor::ReadMetadataArguments;
using tvx::ffvantor::StereoLayout;

// Splitting on whitespace means a test line cannot hold an argument with a space; none of the
// cases needs one.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Joins with single spaces, so the result can be compared with a case's passedOn text; an empty
// list gives "".
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// What a reading found, in one line: "video=<layout>,<v1|v2>[,half]", "audio=<map>",
// "alpha=<value>", separated by blanks; "-" when nothing is to be written.
std::string Found(const tvx::ffvantor::MetadataArguments& reading) {
    // Parts are joined in a fixed order, video then audio then alpha, which the expected texts in
    // the cases follow.
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    if (const auto& video = reading.metadata.video) {
        // Indexed by the layout's integer value, so this list must stay in the order of
        // StereoLayout's values: mono, left-right, top-bottom.
        const char* layouts[] = {"mono", "left-right", "top-bottom"};
        std::string part = std::string("video=") + layouts[int(video->layout)];
        if (video->version1)
            part += ",v1";
        if (video->version2)
            part += ",v2";
        if (video->halfSphere)
            part += ",half";
        add(part);
    }
    if (const auto& audio = reading.metadata.audio) {
        std::string map;
        // Channels are written as digits without separators, so a map of 0,1,3,2 reads "0132".
        for (const auto channel : audio->channelMap)
            map += std::to_string(channel);
        add("audio=" + map);
    }
    if (reading.metadata.alphaTag)
        add("alpha=" + *reading.metadata.alphaTag);
    // "-" rather than "" keeps a case with nothing to write visible in failure messages.
    return text.empty() ? "-" : text;
}

// One command line ReadMetadataArguments accepts, with what it should find, pass on and warn
// about.
struct AcceptedCase {
    const char* name;
    std::string line;
    std::string found;
    std::string passedOn; // what ffmpeg gets
    std::string output;   // where the metadata goes ("" when nowhere)
    // Compared as a substring, and a non-empty value also requires exactly one warning.
    std::string warning;  // a part of the one warning, "" for none
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedLines : public testing::TestWithParam<AcceptedCase> {};

// reading.error is checked first with ASSERT, since the other fields mean nothing once a line is
// refused.
TEST_P(AcceptedLines, AreReadAsTheSessionMeantThem) {
    const AcceptedCase& c = GetParam();
    const auto reading = ReadMetadataArguments(Words(c.line));
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(Found(reading), c.found);
    EXPECT_EQ(Joined(reading.arguments), c.passedOn);
    // outputPath is empty whenever nothing is to be written, even though the line has an output.
    EXPECT_EQ(reading.outputPath, c.output);
    if (c.warning.empty()) {
        EXPECT_TRUE(reading.warnings.empty());
    } else {
        ASSERT_EQ(reading.warnings.size(), 1u);
        EXPECT_NE(reading.warnings[0].find(c.warning), std::string::npos) << reading.warnings[0];
    }
}

// -vr_video and -vr_audio with their values are taken out of what ffmpeg gets, while -metadata
// adobe_alpha stays in; keys may come in any order, h_fov=180 marks a half sphere, the last alpha
// tag counts and an empty one removes it, only a -metadata value starting with that key is the
// tag, and in an .mp4 the tag is dropped with a warning while the other metadata is kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedLines,
    testing::Values(
        AcceptedCase{"NoMetadata", "-y -i - -c:v prores_ks out.mov", "-",
                     "-y -i - -c:v prores_ks out.mov", "", ""},
        AcceptedCase{"Vr360Mono",
                     "-i - -vr_video projection=equirectangular:stereo_layout=mono:v2=0:v1=1 "
                     "/a.b/c.d.mov",
                     "video=mono,v1", "-i - /a.b/c.d.mov", "/a.b/c.d.mov", ""},
        AcceptedCase{"Vr180TopBottom",
                     "-i - -vr_video "
                     "projection=equirectangular:stereo_layout=top-bottom:h_fov=180:v2=1:v1=0 "
                     "o.mp4",
                     "video=top-bottom,v2,half", "-i - o.mp4", "o.mp4", ""},
        AcceptedCase{"Vr360LeftRightAndAmbisonicWyxz",
                     "-i - -vr_video projection=equirectangular:stereo_layout=left-right:v2=0:v1=1 "
                     "-vr_audio type=periphonic:channel_map=0,1,3,2 O.MOV",
                     "video=left-right,v1 audio=0132", "-i - O.MOV", "O.MOV", ""},
        AcceptedCase{"AmbisonicWithoutVideo",
                     "-i - -c:a copy -vr_audio type=periphonic:channel_map=0,1,2,3 o.mov",
                     "audio=0123", "-i - -c:a copy o.mov", "o.mov", ""},
        AcceptedCase{"KeysInAnyOrder",
                     "-vr_video v1=0:v2=1:stereo_layout=mono:projection=equirectangular o.mov",
                     "video=mono,v2", "o.mov", "o.mov", ""},
        AcceptedCase{"AlphaTagStaysForFfmpeg",
                     "-metadata adobe_alpha=premul:0xFFFFFF -metadata:s encoder=X o.mov",
                     "alpha=premul:0xFFFFFF",
                     "-metadata adobe_alpha=premul:0xFFFFFF -metadata:s encoder=X o.mov", "o.mov",
                     ""},
        AcceptedCase{
            "LaterAlphaTagWins",
            "-metadata adobe_alpha=straight:0x000000 -metadata adobe_alpha=premul:0x102030 "
            "o.mov",
            "alpha=premul:0x102030",
            "-metadata adobe_alpha=straight:0x000000 -metadata adobe_alpha=premul:0x102030 "
            "o.mov",
            "o.mov", ""},
        AcceptedCase{"EmptyAlphaTagRemovesIt",
                     "-metadata adobe_alpha=straight:0x000000 -metadata adobe_alpha= o.mov", "-",
                     "-metadata adobe_alpha=straight:0x000000 -metadata adobe_alpha= o.mov", "",
                     ""},
        AcceptedCase{"OtherMetadataIsNotTheTag", "-metadata title=adobe_alpha=x o.mov", "-",
                     "-metadata title=adobe_alpha=x o.mov", "", ""},
        AcceptedCase{"AlphaTagInMp4IsWarnedAbout", "-metadata adobe_alpha=premul:0xFFFFFF o.mp4",
                     "-", "-metadata adobe_alpha=premul:0xFFFFFF o.mp4", "", ".mov files only"},
        AcceptedCase{"AlphaTagDroppedInMp4ButVrKept",
                     "-metadata adobe_alpha=premul:0xFFFFFF -vr_video "
                     "projection=equirectangular:stereo_layout=mono:v2=0:v1=1 o.mp4",
                     "video=mono,v1", "-metadata adobe_alpha=premul:0xFFFFFF o.mp4", "o.mp4",
                     ".mov files only"}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string line;
    // Matched as a substring of the error text.
    std::string why; // a part of the error
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedLines : public testing::TestWithParam<RefusedCase> {};

// Every refusal must start with the "ffvantor: error: " prefix so it reads like the program's
// other errors.
TEST_P(RefusedLines, SayWhyBeforeFfmpegStarts) {
    const auto reading = ReadMetadataArguments(Words(GetParam().line));
    EXPECT_EQ(reading.error.rfind("ffvantor: error: ", 0), 0u) << reading.error;
    EXPECT_NE(reading.error.find(GetParam().why), std::string::npos) << reading.error;
}

// Each key must be known, given once and have a value; only equirectangular, the three layouts,
// h_fov=180 with version 2, a v1 or v2 switched on, periphonic audio with channel map 0,1,2,3 and
// an output named last ending in .mov or .mp4 are accepted, and the alpha tag cannot go into other
// containers; an extension is read from the file name, not from a folder.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLines,
    testing::Values(
        RefusedCase{
            "UnknownKey",
            "-vr_video projection=equirectangular:stereo_layout=mono:yaw=90:v2=0:v1=1 o.mov",
            "unknown key 'yaw'"},
        RefusedCase{"UnknownLayout",
                    "-vr_video projection=equirectangular:stereo_layout=diagonal:v2=0:v1=1 o.mov",
                    "stereo_layout=diagonal is not supported"},
        RefusedCase{"UnknownProjection",
                    "-vr_video projection=cubemap:stereo_layout=mono:v2=0:v1=1 o.mov",
                    "projection=cubemap"},
        RefusedCase{"OtherFieldOfView",
                    "-vr_video projection=equirectangular:stereo_layout=mono:h_fov=90:v2=1:v1=0 "
                    "o.mov",
                    "h_fov=90"},
        RefusedCase{"HalfSphereAsVersion1",
                    "-vr_video projection=equirectangular:stereo_layout=mono:h_fov=180:v2=0:v1=1 "
                    "o.mov",
                    "version 2 boxes only"},
        RefusedCase{"NothingToWrite",
                    "-vr_video projection=equirectangular:stereo_layout=mono:v2=0:v1=0 o.mov",
                    "nothing to write"},
        RefusedCase{"MissingVersionSwitch",
                    "-vr_video projection=equirectangular:stereo_layout=mono:v1=1 o.mov",
                    "v2 is missing"},
        RefusedCase{"RepeatedKey",
                    "-vr_video projection=equirectangular:stereo_layout=mono:stereo_layout=mono:"
                    "v2=0:v1=1 o.mov",
                    "stereo_layout is given twice"},
        RefusedCase{"EmptyEntry",
                    "-vr_video projection=equirectangular::stereo_layout=mono:v2=0:v1=1 o.mov",
                    "not of the form key=value"},
        RefusedCase{"NoValue", "-i - o.mov -vr_video", "-vr_video needs a value"},
        RefusedCase{"OtherChannelMap", "-vr_audio type=periphonic:channel_map=3,2,1,0 o.mov",
                    "channel_map=3,2,1,0 is not supported"},
        RefusedCase{"OtherAmbisonicType", "-vr_audio type=horizontal:channel_map=0,1,2,3 o.mov",
                    "type=horizontal"},
        RefusedCase{"MissingMap", "-vr_audio type=periphonic o.mov", "channel_map is missing"},
        RefusedCase{"GifOutput",
                    "-vr_video projection=equirectangular:stereo_layout=mono:v2=0:v1=1 o.gif",
                    ".mov and .mp4 files only"},
        RefusedCase{"AlphaTagInMkv", "-metadata adobe_alpha=premul:0xFFFFFF o.mkv",
                    "not into 'o.mkv'"},
        RefusedCase{"NoExtension", "-vr_audio type=periphonic:channel_map=0,1,2,3 /videos.mov/clip",
                    ".mov and .mp4 files only"},
        RefusedCase{"OutputIsAnOption", "-vr_audio type=periphonic:channel_map=0,1,2,3 o.mov -y",
                    "need an output file as the last argument"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
