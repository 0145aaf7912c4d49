// The test host's sequence markers: the command-line list and the Marker Suite serving it,
// read by the exporter's own scan.

#include "core/host/ExportSession.h"
#include "premiere/BuildMultiRenderRanges.h"
#include "premiere/ExporterInstance.h"
#include "testhosts/premiere/PproHost.h"
#include "testhosts/premiere/PproServedSuites.h"

#include <gtest/gtest.h>

namespace tvx::pprohost {
namespace {

using namespace ppro;

// Items are NAME@START+DURATION separated by commas, in frames unless suffixed t for ticks, so 24
// frames at 1001 ticks per frame is 24024 ticks. The name runs to the last @, so a@b+c@-1t+3 keeps
// a@b+c with start -1 tick and duration 3003. An empty name with zero duration still parses.
TEST(SequenceMarkers, ParsesFramesTicksAndOddNames) {
    std::vector<SequenceMarker> markers;
    std::string error;
    ASSERT_TRUE(ParseSequenceMarkers("_Intro@0+24,_A@1009t+2001t,a@b+c@-1t+3,@5+0", markers, error))
        << error;
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0].name, "_Intro");
    EXPECT_EQ(markers[0].start.Ticks(1001), 0);
    EXPECT_EQ(markers[0].duration.Ticks(1001), 24 * 1001);
    EXPECT_EQ(markers[1].start.Ticks(1001), 1009);
    EXPECT_EQ(markers[1].duration.Ticks(1001), 2001);
    EXPECT_EQ(markers[2].name, "a@b+c");
    EXPECT_EQ(markers[2].start.Ticks(1001), -1);
    EXPECT_EQ(markers[2].duration.Ticks(1001), 3003);
    EXPECT_EQ(markers[3].name, "");
}

// Items without @ or +, with a non-number, trailing letters, an empty duration or an empty item
// between commas all fail, each with an error naming the expected form.
TEST(SequenceMarkers, RefusesItemsThatDoNotRead) {
    for (const char* text : {"_A", "_A@1", "_A@x+2", "_A@1+2q", "_A@1+", "_A@1+2,,_B@3+4"}) {
        std::vector<SequenceMarker> markers;
        std::string error;
        EXPECT_FALSE(ParseSequenceMarkers(text, markers, error)) << text;
        EXPECT_NE(error.find("NAME@START+DURATION"), std::string::npos) << text;
    }
}

// The Marker Suite serves the parsed list in ticks. note at 2 frames becomes 2002 and is rejected
// for lacking an underscore, leaving Intro ending at 24 frames and Tail starting at 30, both
// before the 48-frame end.
TEST(SequenceMarkers, TheSuiteServesTheListInTicksOfTheSequence) {
    HostOptions options;
    options.ticksPerSecond = 24024; // 1001 ticks per frame at 24 frames per second
    std::string error;
    ASSERT_TRUE(
        ParseSequenceMarkers("_Intro@0+24,note@2+1,_Tail@30+1001t", options.markers, error));
    PproHost host(options);
    const auto* suite =
        static_cast<const MarkerSuite*>(FindSuiteTable(MarkerSuite::kName, MarkerSuite::kVersion));
    ASSERT_NE(suite, nullptr);

    ExporterInstance instance;
    instance.suites.marker = suite;
    instance.session = std::make_unique<ExportSession>();
    instance.ticksPerFrame = 1001;
    ExportRec record{};
    record.timelineID = 1;
    record.endTime = 48 * 1001;
    // Reads timeline 1's markers through the suite; the ranges land on the instance and the report
    // lines in its session's log.
    BuildMultiRenderRanges(record, instance, false);

    ASSERT_EQ(instance.ranges->size(), 2u);
    EXPECT_EQ((*instance.ranges)[0].outputName, "Intro");
    EXPECT_EQ((*instance.ranges)[0].end, 24 * 1001);
    EXPECT_EQ((*instance.ranges)[1].outputName, "Tail");
    EXPECT_EQ((*instance.ranges)[1].start, 30 * 1001);
    EXPECT_NE(instance.session->logText.find("\n[Rejected]note : 2002 , 1001"), std::string::npos)
        << instance.session->logText;

    // Another timeline has no markers object.
    uint32 object = 99;
    // Timeline 2 was given no markers, so the suite returns nonzero, zeroes the object and answers
    // -1 where a marker is asked for.
    EXPECT_NE(suite->GetMarkers(2, &object), 0);
    EXPECT_EQ(object, 0u);
    EXPECT_EQ(suite->GetFirstMarker(2), -1);
    EXPECT_EQ(suite->GetNextMarker(1, 2), -1);
}

} // namespace
} // namespace tvx::pprohost
