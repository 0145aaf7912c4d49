// The marker scan over marker lists built here: which markers become ranges, their names, the
// host quirks repaired, and the lines of the report.

#include "premiere/MarkerScan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvx {
namespace {

// Each report line starts with a newline, so a scan of no markers gives an empty string for its
// lines.
constexpr int64_t kFrame = 1001; // ticks per frame of these sequences

// Builds a readable marker; ScanMarkers ends its range at start plus duration, so M("_A", 1011,
// 2002) gives the range 1011 to 3013 in the first case.
MarkerReading M(const std::string& name, int64_t start, int64_t duration) {
    return {true, name, start, duration};
}

// A marker that could not be read: the cases expect its name and numbers to be ignored, its report
// line to carry an empty name with -1 , -1, and no count as having an underscore.
MarkerReading Unreadable() {
    return {false, "ignored", -1, -1};
}

// One range the scan should produce, compared field by field with the scan's range at the same
// position.
struct ExpectedRange {
    std::string outputName;
    int64_t start;
    int64_t end;
};

// One table row holding the markers fed in, the settings, and everything the scan must give back.
// The last three fields default to a work area of 0 to 100000 at 1001 ticks per frame, so most
// rows leave them out.
struct ScanCase {
    const char* label;
    std::vector<MarkerReading> markers;
    bool removeDuplicates;
    std::vector<ExpectedRange> ranges;
    std::string lines; // the marker lines of the report
    MarkerScanCounts counts;
    int64_t exportStart = 0;
    int64_t exportEnd = 100000;
    int64_t ticksPerFrame = kFrame;
};

// Lets gtest show a failing row by its label instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.label;
}

// Fills the counters positionally, the last four defaulting to zero so that rows without merges,
// doubles, corrections or repeats stay short.
MarkerScanCounts Counts(uint64_t markers, uint64_t underscore, uint64_t accepted,
                        uint64_t merged = 0, uint64_t doubles = 0, uint64_t corrected = 0,
                        uint64_t notUnique = 0) {
    return {markers, underscore, accepted, merged, doubles, corrected, notUnique};
}

// Further rows: zero and negative durations and names without an underscore are rejected yet
// listed. A repeated name gets _1, _2 in order, unless removeDuplicates drops it as [Duplicated].
// "/", ":" and "?" are cleaned out of names, and names that then clash are numbered without
// counting as not-unique. A name that cleans to nothing becomes _1, _2, and numbering skips a name
// already taken, so A_1, A, A gives A_2. Each of \r\n, \r and \n becomes one blank, and 0 or 1
// ticks per frame means no one-tick correction.
std::vector<ScanCase> Cases() {
    // Worked cases: 1009 and 1010 merge into one range that starts at the later 1010 and ends at
    // 1010+2002=3012, while 1011 and 1012 stay two ranges. A duration of 2001 at 1001 ticks per
    // frame is one tick short of 2002 and is reported and ranged as 2002, while 2000 and 2002 are
    // left alone. With a work area of 10000 to 50000, starts of 9999 and 50000 are accepted and
    // 9998 and 50001 are not.
    return {
        {"OneTickLaterOffTheTensIsASecondRange",
         {M("_A", 1011, 2002), M("_A", 1012, 2002)},
         false,
         {{"A", 1011, 3013}, {"A_1", 1012, 3014}},
         "\n_A : 1011 , 2002\n_A : 1012 , 2002",
         Counts(2, 2, 2)},
        {"OneTickLaterOnTheTensIsMergedIntoThePrevious",
         {M("_A", 1009, 2002), M("_A", 1010, 2002)},
         false,
         {{"A", 1010, 3012}},
         "\n_A : 1009 , 2002\n[Merged with Previous]_A : 1010 , 2002",
         Counts(2, 2, 2, 1)},
        {"IdenticalMarkersAreOneRangeAndADouble",
         {M("_B", 2002, 3003), M("_B", 2002, 3003)},
         false,
         {{"B", 2002, 5005}},
         "\n_B : 2002 , 3003\n[Merged with Previous]_B : 2002 , 3003",
         Counts(2, 2, 2, 0, 1)},
        {"IdenticalMarkersOneTickShortAreStillADouble",
         {M("_B", 0, 2001), M("_B", 0, 2001)},
         false,
         {{"B", 0, 2002}},
         "\n[Corrected9]_B : 0 , 2002\n[Merged with Previous]_B : 0 , 2001",
         Counts(2, 2, 2, 0, 1, 1)},
        {"NoUnderscoreIsRejected",
         {M("C", 0, 2002)},
         false,
         {},
         "\n[Rejected]C : 0 , 2002",
         Counts(1, 0, 0)},
        {"OneTickBeforeTheStartIsInAndPastTheEndIsOut",
         {M("_D", 9999, 1001), M("_D", 50000, 1001), M("_Late", 50001, 1001)},
         false,
         {{"D", 9999, 11000}, {"D_1", 50000, 51001}},
         "\n_D : 9999 , 1001\n_D : 50000 , 1001\n[Rejected]_Late : 50001 , 1001",
         Counts(3, 3, 2),
         10000,
         50000},
        {"TwoTicksBeforeTheStartIsOut",
         {M("_D", 9998, 1001)},
         false,
         {},
         "\n[Rejected]_D : 9998 , 1001",
         Counts(1, 1, 0),
         10000,
         50000},
        {"OneTickShortOfWholeFramesIsCorrected",
         {M("_X", 0, 2001), M("_Y", 0, 2002), M("_Z", 0, 2000)},
         false,
         {{"X", 0, 2002}, {"Y", 0, 2002}, {"Z", 0, 2000}},
         "\n[Corrected9]_X : 0 , 2002\n_Y : 0 , 2002\n_Z : 0 , 2000",
         Counts(3, 3, 3, 0, 0, 1)},
        {"RepeatedNameIsDroppedWhenDuplicatesAreRemoved",
         {M("_E", 0, 1001), M("_F", 1001, 1001), M("_E", 5005, 1001)},
         true,
         {{"E", 0, 1001}, {"F", 1001, 2002}},
         "\n_E : 0 , 1001\n_F : 1001 , 1001\n[Duplicated]_E : 5005 , 1001",
         Counts(3, 3, 3, 0, 0, 0, 1)},
        {"RepeatedNameIsNumberedWhenDuplicatesAreKept",
         {M("_E", 0, 1001), M("_F", 1001, 1001), M("_E", 5005, 1001)},
         false,
         {{"E", 0, 1001}, {"F", 1001, 2002}, {"E_1", 5005, 6006}},
         "\n_E : 0 , 1001\n_F : 1001 , 1001\n_E : 5005 , 1001",
         Counts(3, 3, 3)},
        {"RepeatsAreNumberedInOrder",
         {M("_Intro", 0, 1001), M("_Intro", 2002, 1001), M("_Intro", 4004, 1001)},
         false,
         {{"Intro", 0, 1001}, {"Intro_1", 2002, 3003}, {"Intro_2", 4004, 5005}},
         "\n_Intro : 0 , 1001\n_Intro : 2002 , 1001\n_Intro : 4004 , 1001",
         Counts(3, 3, 3)},
        {"ZeroAndNegativeDurationsAreRejected",
         {M("_G", 0, 0), M("_H", 0, -5)},
         false,
         {},
         "\n[Rejected]_G : 0 , 0\n[Rejected]_H : 0 , -5",
         Counts(2, 2, 0)},
        {"UnreadableMarkerIsRejectedWithNoName",
         {Unreadable(), M("_I", 0, 1001)},
         false,
         {{"I", 0, 1001}},
         "\n[Rejected] : -1 , -1\n_I : 0 , 1001",
         Counts(2, 1, 1)},
        {"NamesThatCleanAlikeGetDistinctFiles",
         {M("_a/b", 0, 1001), M("_ab", 1001, 1001), M("_a:b", 2002, 1001)},
         true,
         {{"ab", 0, 1001}, {"ab_1", 1001, 2002}, {"ab_2", 2002, 3003}},
         "\n_a/b : 0 , 1001\n_ab : 1001 , 1001\n_a:b : 2002 , 1001",
         Counts(3, 3, 3)},
        {"NameThatCleansToNothingIsStillNamed",
         {M("_", 0, 1001), M("_??", 1001, 1001)},
         false,
         {{"_1", 0, 1001}, {"_2", 1001, 2002}},
         "\n_ : 0 , 1001\n_?? : 1001 , 1001",
         Counts(2, 2, 2)},
        {"NumberingSkipsNamesAlreadyTaken",
         {M("_A_1", 0, 1001), M("_A", 1001, 1001), M("_A", 2002, 1001)},
         false,
         {{"A_1", 0, 1001}, {"A", 1001, 2002}, {"A_2", 2002, 3003}},
         "\n_A_1 : 0 , 1001\n_A : 1001 , 1001\n_A : 2002 , 1001",
         Counts(3, 3, 3)},
        {"LineBreaksInANameBecomeBlanks",
         {M("_x\r\ny\rz\nw", 0, 1001)},
         false,
         {{"x y z w", 0, 1001}},
         "\n_x\r\ny\rz\nw : 0 , 1001",
         Counts(1, 1, 1)},
        {"NoFrameDurationMeansNoCorrection",
         {M("_J", 0, 2001)},
         false,
         {{"J", 0, 2001}},
         "\n_J : 0 , 2001",
         Counts(1, 1, 1),
         0,
         100000,
         0},
        {"OneTickPerFrameIsNeverShort",
         {M("_K", 0, 7)},
         false,
         {{"K", 0, 7}},
         "\n_K : 0 , 7",
         Counts(1, 1, 1),
         0,
         100000,
         1},
    };
}

// Runs each row of Cases() as its own test, named by its label through the name generator given at
// instantiation.
class MarkerScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(MarkerScanTable, RangesLinesAndCounts) {
    const ScanCase& c = GetParam();
    MarkerScanSettings settings;
    settings.exportStart = c.exportStart;
    settings.exportEnd = c.exportEnd;
    settings.ticksPerFrame = c.ticksPerFrame;
    settings.removeDuplicates = c.removeDuplicates;
    // Settings start from their defaults with the row's four values copied in; one call returns
    // ranges, report lines and counters together.
    const MarkerScanResult scan = ScanMarkers(c.markers, settings);

    // ASSERT stops here on a size mismatch, so the loop below never indexes past the scan's
    // ranges.
    ASSERT_EQ(scan.ranges.size(), c.ranges.size());
    for (size_t i = 0; i < c.ranges.size(); ++i) {
        // Tags any mismatch with the range index, since a row can expect several ranges.
        SCOPED_TRACE("range " + std::to_string(i));
        EXPECT_EQ(scan.ranges[i].outputName, c.ranges[i].outputName);
        EXPECT_EQ(scan.ranges[i].start, c.ranges[i].start);
        EXPECT_EQ(scan.ranges[i].end, c.ranges[i].end);
    }
    // Compared as one string, so the order and the prefixes such as [Rejected] and [Merged with
    // Previous] must match exactly.
    EXPECT_EQ(scan.markerLines, c.lines);
    EXPECT_EQ(scan.counts.markers, c.counts.markers);
    EXPECT_EQ(scan.counts.withUnderscore, c.counts.withUnderscore);
    EXPECT_EQ(scan.counts.inWorkArea, c.counts.inWorkArea);
    EXPECT_EQ(scan.counts.merged, c.counts.merged);
    EXPECT_EQ(scan.counts.doubles, c.counts.doubles);
    EXPECT_EQ(scan.counts.corrected, c.counts.corrected);
    EXPECT_EQ(scan.counts.notUnique, c.counts.notUnique);
}

// The label becomes the test name, so labels must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerScanTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ScanCase>& info) {
                             return std::string(info.param.label);
                         });

// Only exportEnd and ticksPerFrame are set; exportStart and removeDuplicates stay at their
// defaults.
TEST(MarkerScan, RangesKeepTheMarkerNameAndTheRepeatCount) {
    MarkerScanSettings settings;
    settings.exportEnd = 100000;
    settings.ticksPerFrame = kFrame;
    const MarkerScanResult scan = ScanMarkers(
        {M("_Intro", 0, 1001), M("_Intro", 2002, 1001), M("_Intro", 4004, 1001)}, settings);
    ASSERT_EQ(scan.ranges.size(), 3u);
    EXPECT_EQ(scan.ranges[0].fullName, "_Intro");
    // The first _Intro range carries 2 and the next carries 0, while fullName keeps the underscore
    // that outputName drops.
    EXPECT_EQ(scan.ranges[0].repeatCounter, 2u);
    EXPECT_EQ(scan.ranges[1].repeatCounter, 0u);
    EXPECT_EQ(scan.ranges[2].fullName, "_Intro");
}

// Seven markers touching every counter. C has no underscore (6 left), and _Z at 0 lies before the
// work area starting at 1000 (5 left). The 1009/1010 pair merges, and the two _B markers are a
// double whose 2001 is corrected. With duplicates removed, the later _A is not unique, leaving
// ranges A and B.
TEST(MarkerScan, SummaryListsEveryCounterPadded) {
    MarkerScanSettings settings;
    settings.exportStart = 1000;
    settings.exportEnd = 90000;
    settings.ticksPerFrame = kFrame;
    settings.removeDuplicates = true;
    const MarkerScanResult scan =
        ScanMarkers({M("_A", 1009, 2002), M("_A", 1010, 2002), M("C", 0, 5), M("_B", 5005, 2001),
                     M("_B", 5005, 2001), M("_A", 9009, 1001), M("_Z", 0, 1001)},
                    settings);
    // Each label is padded so every value starts in the same column; the values come from the
    // scan's counters and the start and end passed in.
    EXPECT_EQ(MarkerScanSummary(scan, 1000, 90000), "\nMultiRender Count :                  2 - 2"
                                                    "\nStart :                              1000"
                                                    "\nEnd :                                90000"
                                                    "\nMakers_Count :                       7"
                                                    "\nMakersWithUnderscore_Count :         6"
                                                    "\nMakersWithUnderscoreWorkArea_Count : 5"
                                                    "\nMakers_DoubleAdobeBug_Count :        1"
                                                    "\nMarkers_ThatAreDoublesOfTheSame :    1"
                                                    "\nMarkers_AdobeEnd999Corrected :       1"
                                                    "\nMarkers_ThatAreNotUnique :           1"
                                                    "\n");
}

// Default settings and an empty list give no ranges and no report lines, yet the summary still
// shows a range count of 0 - 0 and echoes the end it was given.
TEST(MarkerScan, NoMarkersStillGiveASummary) {
    const MarkerScanResult scan = ScanMarkers({}, {});
    EXPECT_TRUE(scan.ranges.empty());
    EXPECT_EQ(scan.markerLines, "");
    const std::string summary = MarkerScanSummary(scan, 0, 48);
    EXPECT_NE(summary.find("\nMultiRender Count :                  0 - 0"), std::string::npos);
    EXPECT_NE(summary.find("\nEnd :                                48"), std::string::npos);
}

} // namespace
} // namespace tvx
