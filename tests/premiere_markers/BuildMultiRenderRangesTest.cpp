// The scan as the exporter runs it: markers read through a marker suite table served here, the
// instance's range list, and the report in the log text.

#include "premiere/BuildMultiRenderRanges.h"

#include "core/host/ExportSession.h"
#include "premiere/ExporterInstance.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace ppro;

// A marker the fake suite serves; its index in gMarkers is its MarkerRef.
struct TableMarker {
    std::string name;
    PrTime start;
    PrTime duration;
    int32 failingProperty = -1; // this property's read answers an error
};

// What the suite below serves.
std::vector<TableMarker> gMarkers;
// The handle GetMarkers hands back. SetUp resets it to 7, and 0 stands for a timeline without a
// markers object.
uint32 gMarkersObject = 7;
// Records the timeline the scan asked for, so a test can check that the scan used the record's
// timeline.
uint32 gAskedTimeline = 0;

PrResult GetMarkers(uint32 timeline, uint32* out) {
    gAskedTimeline = timeline;
    *out = gMarkersObject;
    return 0;
}
// Marker refs are indices into gMarkers and -1 ends the walk, so an empty table yields no markers
// at all.
MarkerRef GetFirstMarker(uint32) {
    return gMarkers.empty() ? -1 : 0;
}
MarkerRef GetNextMarker(uint32, MarkerRef marker) {
    return marker + 1 < MarkerRef(gMarkers.size()) ? marker + 1 : -1;
}
// at() throws for a ref outside the table. The name handed out points into gMarkers' own string,
// so it stays valid only while the table is unchanged; the type always reads 0, and any other
// property answers -1.
PrResult GetMarkerProperty(uint32, MarkerRef marker, int32 property, void* out) {
    const TableMarker& m = gMarkers.at(size_t(marker));
    if (property == m.failingProperty) {
        return -1;
    }
    switch (property) {
    case kMarkerPropertyName:
        *static_cast<const char**>(out) = m.name.c_str();
        return 0;
    case kMarkerPropertyType:
        *static_cast<int32*>(out) = 0;
        return 0;
    case kMarkerPropertyStartTime:
        *static_cast<PrTime*>(out) = m.start;
        return 0;
    case kMarkerPropertyDuration:
        *static_cast<PrTime*>(out) = m.duration;
        return 0;
    default:
        return -1;
    }
}

MarkerSuite MakeSuite() {
    // Value-initialised, so any suite entry not set here is null.
    MarkerSuite suite{};
    suite.GetMarkers = GetMarkers;
    suite.GetFirstMarker = GetFirstMarker;
    suite.GetNextMarker = GetNextMarker;
    suite.GetMarkerProperty = GetMarkerProperty;
    return suite;
}

class BuildMultiRenderRangesTest : public testing::Test {
protected:
    void SetUp() override {
        gMarkers.clear();
        gMarkersObject = 7;
        instance.suites.marker = &suite;
        instance.session = std::make_unique<ExportSession>();
        // Preloaded text: the tests check that the scan puts its summary lines in front of it and
        // its per-marker lines after it.
        instance.session->logText =
            "es->markerSuite 1 , es->session->info->workflowRenderMarkers 1";
        // Frames of 1001 ticks; the record spans 0 to 100100, that is 100 frames.
        instance.ticksPerFrame = 1001;
        record.timelineID = 42;
        record.startTime = 0;
        record.endTime = 100100;
    }

    MarkerSuite suite = MakeSuite();
    ExporterInstance instance;
    ExportRec record{};
};

TEST_F(BuildMultiRenderRangesTest, ReadsEveryMarkerOfTheExportedTimeline) {
    // _Intro lasts 24023 ticks, one short of 24 frames, and is corrected to 24024; note has no
    // underscore and is rejected; _Outro starts on frame 48 and lasts 24 whole frames. The kept
    // ranges drop the leading underscore from their names.
    gMarkers = {{"_Intro", 0, 24023}, {"note", 1001, 1001}, {"_Outro", 48048, 24024}};
    BuildMultiRenderRanges(record, instance, false);

    EXPECT_EQ(gAskedTimeline, 42u);
    ASSERT_TRUE(instance.hasRanges);
    ASSERT_EQ(instance.ranges->size(), 2u);
    EXPECT_EQ((*instance.ranges)[0].outputName, "Intro");
    EXPECT_EQ((*instance.ranges)[0].end, 24024);
    EXPECT_EQ((*instance.ranges)[1].outputName, "Outro");
    EXPECT_EQ((*instance.ranges)[1].start, 48048);

    const std::string& log = instance.session->logText;
    const std::string expectedTail =
        "\nMarkers_ThatAreNotUnique :           0\n"
        "es->markerSuite 1 , es->session->info->workflowRenderMarkers 1"
        "\n[Corrected9]_Intro : 0 , 24024"
        "\n[Rejected]note : 1001 , 1001"
        "\n_Outro : 48048 , 24024";
    // rfind from position 0 can only match at the start, so the log must begin with the count
    // line.
    EXPECT_EQ(log.rfind("\nMultiRender Count :                  2 - 2", 0), 0u) << log;
    ASSERT_GE(log.size(), expectedTail.size());
    EXPECT_EQ(log.substr(log.size() - expectedTail.size()), expectedTail) << log;
}

TEST_F(BuildMultiRenderRangesTest, AMarkerWhoseReadFailsIsRejectedWithoutItsName) {
    // Each of the first three markers fails a different read: the type, the name, or the start
    // time.
    gMarkers = {{"_A", 0, 1001, kMarkerPropertyType},
                {"_B", 0, 1001, kMarkerPropertyName},
                {"_C", 0, 1001, kMarkerPropertyStartTime},
                {"_D", 0, 1001}};
    BuildMultiRenderRanges(record, instance, false);

    ASSERT_EQ(instance.ranges->size(), 1u);
    EXPECT_EQ((*instance.ranges)[0].outputName, "D");
    const std::string& log = instance.session->logText;
    // A failed read drops the name from the log line, and a failed start read shows the start as
    // -1; only _D becomes a range.
    EXPECT_NE(log.find("\n[Rejected] : 0 , 1001\n[Rejected] : 0 , 1001\n[Rejected] : -1 , 1001"
                       "\n_D : 0 , 1001"),
              std::string::npos)
        << log;
    // The count includes rejected markers.
    EXPECT_NE(log.find("\nMakers_Count :                       4"), std::string::npos);
}

TEST_F(BuildMultiRenderRangesTest, NoMarkersObjectMeansNoRangesButASummary) {
    gMarkers = {{"_A", 0, 1001}};
    // A markers object of 0: the scan must clear hasRanges, which is set beforehand, and still
    // leave an empty list and a count of 0, although the table holds a marker.
    gMarkersObject = 0;
    instance.hasRanges = true;
    BuildMultiRenderRanges(record, instance, false);

    EXPECT_FALSE(instance.hasRanges);
    ASSERT_NE(instance.ranges, nullptr);
    EXPECT_TRUE(instance.ranges->empty());
    EXPECT_NE(instance.session->logText.find("\nMakers_Count :                       0"),
              std::string::npos);
}

TEST_F(BuildMultiRenderRangesTest, ARescanReplacesThePreviousRanges) {
    // The second scan, with one marker, must leave one range, not three.
    gMarkers = {{"_A", 0, 1001}, {"_B", 1001, 1001}};
    BuildMultiRenderRanges(record, instance, false);
    gMarkers = {{"_C", 0, 1001}};
    BuildMultiRenderRanges(record, instance, false);

    ASSERT_EQ(instance.ranges->size(), 1u);
    EXPECT_EQ((*instance.ranges)[0].outputName, "C");
}

} // namespace
