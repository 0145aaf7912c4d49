// Metadata of the video and mux lines: time code, alpha tag, XMP project link and encoder tag.

#include "core/session/MetadataOptions.h"

#include "CodecFixture.h"
#include "platform/SplitCommandLine.h"

#include <gtest/gtest.h>
#include <ostream>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace tvx {
namespace {

using test::command_lines::Derived;

// Builds the rational and normalises it, so expected values compare field by field with what the
// code stores.
Rational R(int64_t numerator, uint64_t denominator) {
    Rational value;
    value.numerator = numerator;
    value.denominator = denominator;
    NormaliseRational(value);
    return value;
}

// Chooses which host flag FactsFor sets; exactly one of the three is true.
enum class Host { AfterEffects, Premiere, Desktop };

MetadataFacts FactsFor(Host host) {
    MetadataFacts facts;
    facts.isAfterEffects = host == Host::AfterEffects;
    facts.isPremiereFamily = host == Host::Premiere;
    facts.isOtherHost = host == Host::Desktop;
    // This version text ends every encoder tag, as the EncoderTag tests show.
    facts.encoderVersionText = "4.1.103";
    return facts;
}

struct TimecodeCase {
    const char* name;
    Host host;
    float rate;
    bool ntsc;
    // Both startTimecode and compStartTime are set from it, so each host reads its own field.
    Rational start;         // startTimecode (exporter, desktop) or compStartTime (After Effects)
    Rational workAreaStart; // After Effects
    Rational renderDuration;
    Rational workAreaDuration;
    bool metadataTimecode;
    const char* text; // expected start of the metadata text
    // Compared by numerator and denominator, so it must be in the normalised form that R gives.
    Rational stored;  // startTimecode afterwards
};

void PrintTo(const TimecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Timecode : public testing::TestWithParam<TimecodeCase> {};

TEST_P(Timecode, StartOfTheMetadata) {
    const auto& c = GetParam();
    wxCodecInfo info = Derived(1, [&](wxCodecInfo& i) {
        i.frameRate = c.rate;
        i.startTimecode = c.start;
        i.compStartTime = c.start;
        i.workAreaStart = c.workAreaStart;
        i.renderDuration = c.renderDuration;
        i.workAreaDuration = c.workAreaDuration;
        // Set to true first, so the final check can tell whether the builder cleared it.
        i.dropFrame = true;
    });
    MetadataFacts facts = FactsFor(c.host);
    facts.ntsc = c.ntsc;
    facts.metadataTimecode = c.metadataTimecode;
    const wxString text = BuildMetadataText(info, facts);
    const wxString expected = c.text;
    if (expected.empty())
        EXPECT_EQ(text.Find("-timecode"), wxNOT_FOUND) << text;
    else
        EXPECT_TRUE(text.StartsWith(expected + " -metadata:s encoder=")) << text;
    EXPECT_EQ(info.startTimecode.numerator, c.stored.numerator);
    EXPECT_EQ(info.startTimecode.denominator, c.stored.denominator);
    // A written time code is always non-drop; without one the flag is left alone.
    EXPECT_EQ(info.dropFrame, expected.empty());
}

// Used where a case needs no start offset or duration.
const Rational kZero = R(0, 1);

// NTSC exporter and After Effects starts are scaled by 1000/1001: 3600 s becomes 3600000/1001 ≈
// 3596.4 s, written as 00:59:56:12 (0.4 s x 30 = 12 frames). The desktop host keeps 3603.6 s,
// giving 01:00:03:18. In After Effects the work area start is added only when render and work-area
// durations are equal: 3603.6 + 1.001 = 3604.601 s, which scales to 3601 s.
INSTANTIATE_TEST_SUITE_P(
    Starts, Timecode,
    testing::Values(
        TimecodeCase{"ExporterOneHour25", Host::Premiere, 25.0f, false, R(3600, 1), kZero, kZero,
                     kZero, true, "-timecode 01:00:00:00 ", R(3600, 1)},
        TimecodeCase{"SettingOff", Host::Premiere, 25.0f, false, R(3600, 1), kZero, kZero, kZero,
                     false, "", R(3600, 1)},
        TimecodeCase{"NegativeStartWritesNone", Host::Premiere, 25.0f, false, R(-2, 1), kZero,
                     kZero, kZero, true, "", R(-2, 1)},
        // 01:00:00:00 non-drop at 29.97 lies at 108000 x 1001/30000 = 3603.6 s of real time.
        TimecodeCase{"ExporterNtsc", Host::Premiere, 29.97f, true, R(18018, 5), kZero, kZero, kZero,
                     true, "-timecode 01:00:00:00 ", R(3600, 1)},
        TimecodeCase{"ExporterNtscPlain3600", Host::Premiere, 29.97f, true, R(3600, 1), kZero,
                     kZero, kZero, true, "-timecode 00:59:56:12 ", R(3600000, 1001)},
        TimecodeCase{"DesktopNotScaled", Host::Desktop, 29.97f, true, R(18018, 5), kZero, kZero,
                     kZero, true, "-timecode 01:00:03:18 ", R(18018, 5)},
        TimecodeCase{"AfterEffectsNtscOneHour", Host::AfterEffects, 29.97f, true, R(18018, 5),
                     kZero, R(10, 1), R(20, 1), true, "-timecode 01:00:00:00 ", R(3600, 1)},
        TimecodeCase{"AfterEffectsNtscOneSecond", Host::AfterEffects, 29.97f, true, R(30030, 30000),
                     kZero, R(10, 1), R(20, 1), true, "-timecode 00:00:01:00 ", R(1, 1)},
        TimecodeCase{"AfterEffectsWholeRateNotScaled", Host::AfterEffects, 25.0f, false, R(10, 1),
                     R(4, 1), R(10, 1), R(20, 1), true, "-timecode 00:00:10:00 ", R(10, 1)},
        // The whole work area renders: the output starts at the work area (durations compared
        // as fractions across denominators).
        TimecodeCase{"AfterEffectsWorkArea", Host::AfterEffects, 25.0f, false, R(3600, 1),
                     R(50, 25), R(10, 1), R(250, 25), true, "-timecode 01:00:02:00 ", R(3602, 1)},
        TimecodeCase{"AfterEffectsWorkAreaNtsc", Host::AfterEffects, 29.97f, true, R(18018, 5),
                     R(1001, 1000), R(10, 1), R(10, 1), true, "-timecode 01:00:01:00 ",
                     R(3601, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlphaTag, OnlyInMovWithTheMatteColour) {
    wxCodecInfo info = Derived(8, [](wxCodecInfo& i) {
        i.exportAlpha = true;
        // alphaMode 2 writes premul, and alphaMode 1 below writes straight.
        i.alphaMode = 2;
        i.alphaMatteColor[0] = i.alphaMatteColor[1] = i.alphaMatteColor[2] = 255;
    });
    MetadataFacts facts = FactsFor(Host::Premiere);
    facts.metadataTimecode = false;
    EXPECT_TRUE(BuildMetadataText(info, facts)
                    .StartsWith(" -metadata adobe_alpha=premul:0xFFFFFF  "
                                "-metadata:s encoder="));

    info.alphaMode = 1;
    // The matte bytes appear as upper-case hex in array order: 0x1a, 0x2b, 0x03 give 0x1A2B03.
    info.alphaMatteColor[0] = 0x1a;
    info.alphaMatteColor[1] = 0x2b;
    info.alphaMatteColor[2] = 0x03;
    EXPECT_TRUE(
        BuildMetadataText(info, facts).StartsWith(" -metadata adobe_alpha=straight:0x1A2B03 "));

    // Container 3 drops the tag, as does turning exportAlpha off back in container 2.
    info.container = 3;
    EXPECT_EQ(BuildMetadataText(info, facts).Find("adobe_alpha"), wxNOT_FOUND);
    info.container = 2;
    info.exportAlpha = false;
    EXPECT_EQ(BuildMetadataText(info, facts).Find("adobe_alpha"), wxNOT_FOUND);
}

// The argument that follows `-metadata` and starts with `key=`, as the encoder receives it.
std::string MetadataArgument(const wxString& text, const std::string& key) {
    // Splits by the runner's rules, so the value is checked after quotes and escapes are undone.
    const auto args = SplitCommandLine(text.utf8_string());
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i].rfind("-metadata", 0) == 0 && args[i + 1].rfind(key + "=", 0) == 0)
            return args[i + 1].substr(key.size() + 1);
    // No real value equals this text, so a missing argument fails the comparison with a readable
    // value.
    return "<missing>";
}

TEST(Xmp, PacketIsWellFormedAndLinksTheProject) {
    const wxString project = wxString::FromUTF8("/home/ed/Tom & Jerry <1> \"final\" 'é'.aep");
    const wxString packet = MakeXmpPacket(project, 42);

    // The packet is parsed as UTF-8 XML; loading fails if a special character in the path was left
    // unescaped.
    wxMemoryInputStream stream(packet.utf8_str().data(), packet.utf8_str().length());
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(stream, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES));
    ASSERT_TRUE(document.IsOk());
    EXPECT_EQ(document.GetRoot()->GetName(), "x:xmpmeta");

    const wxXmlNode* link = nullptr;
    // Depth-first walk over every node, because the link sits several levels below the root; if
    // several nodes matched, the last one visited would be kept.
    std::vector<const wxXmlNode*> pending{document.GetRoot()};
    while (!pending.empty()) {
        const wxXmlNode* node = pending.back();
        pending.pop_back();
        if (node->GetName() == "creatorAtom:aeProjectLink")
            link = node;
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            pending.push_back(child);
    }
    ASSERT_NE(link, nullptr);
    // The attribute must decode back to the exact path, including the ampersand, angle brackets,
    // quotes and the accented letter.
    EXPECT_EQ(link->GetAttribute("creatorAtom:fullPath"), project);
    EXPECT_EQ(link->GetAttribute("creatorAtom:compositionID"), "42");
    // Only compositionID carries the passed number; renderQueueItemID stays -1.
    EXPECT_EQ(link->GetAttribute("creatorAtom:renderQueueItemID"), "-1");
}

TEST(Xmp, PacketLayout) {
    // The -1 appears as compositionID; apart from the path, the rest of the packet is fixed text.
    const wxString packet = MakeXmpPacket("/p/a.aep", -1);
    const wxString expected =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.6-c140 79.160302, "
        "2017/03/02-16:59:38        \">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\"\n"
        "    xmlns:stDim=\"http://ns.adobe.com/xap/1.0/sType/Dimensions#\"\n"
        "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
        "    xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\"\n"
        "    xmlns:creatorAtom=\"http://ns.adobe.com/creatorAtom/1.0/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "   <creatorAtom:windowsAtom\n"
        "    creatorAtom:extension=\".aep\"\n"
        "    creatorAtom:invocationFlags=\"-ep\"/>\n"
        "   <creatorAtom:macAtom\n"
        "    creatorAtom:applicationCode=\"1180193859\"\n"
        "    creatorAtom:invocationAppleEvent=\"1131559026\"/>\n"
        "   <creatorAtom:aeProjectLink\n"
        "      creatorAtom:compositionID=\"-1\"\n"
        "      creatorAtom:renderQueueItemID=\"-1\"\n"
        "      creatorAtom:renderOutputModuleIndex=\"-1\"\n"
        "    creatorAtom:fullPath=\"/p/a.aep\"/>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    // An exact comparison, so any change in whitespace or attribute order fails.
    EXPECT_EQ(packet, expected);
}

struct XmpCase {
    const char* name;
    Host host;
    bool enableXmp;
    // Written into the derived info; 2 is the fixture's default and 3 is the value the mp4 cases
    // use.
    int container;
    const char* projectPath;
    bool written;
};

void PrintTo(const XmpCase& c, std::ostream* os) {
    *os << c.name;
}

class XmpWhen : public testing::TestWithParam<XmpCase> {};

TEST_P(XmpWhen, Written) {
    const auto& c = GetParam();
    wxCodecInfo info = Derived(7, [&](wxCodecInfo& i) { i.container = c.container; });
    MetadataFacts facts = FactsFor(c.host);
    facts.enableXmp = c.enableXmp;
    facts.projectPath = c.projectPath;
    facts.renderItemId = 7;
    const wxString text = BuildMetadataText(info, facts);
    // written means a packet argument starts right after the opening quote of xmp=.
    EXPECT_EQ(text.Find(" -metadata xmp=\"<?xpacket") != wxNOT_FOUND, c.written) << text;
    if (c.written)
        EXPECT_EQ(wxString::FromUTF8(MetadataArgument(text, "xmp")),
                  MakeXmpPacket(c.projectPath, 7));
    else
        EXPECT_EQ(text.Find("xmp="), wxNOT_FOUND);
}

// Only the After Effects and desktop hosts, with enableXmp on and container 2, get a packet. The
// path "aep" gives none, while "/aep" does.
INSTANTIATE_TEST_SUITE_P(
    Hosts, XmpWhen,
    testing::Values(XmpCase{"AfterEffectsMov", Host::AfterEffects, true, 2, "/p/a.aep", true},
                    XmpCase{"DesktopMov", Host::Desktop, true, 2, "/p/a.aep", true},
                    XmpCase{"PremiereNever", Host::Premiere, true, 2, "/p/a.aep", false},
                    XmpCase{"SettingOff", Host::AfterEffects, false, 2, "/p/a.aep", false},
                    XmpCase{"Mp4Never", Host::AfterEffects, true, 3, "/p/a.aep", false},
                    XmpCase{"ExporterPlaceholderPath", Host::Desktop, true, 2, "aep", false},
                    XmpCase{"FourCharacters", Host::AfterEffects, true, 2, "/aep", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncoderTag, SummaryProductAndEncoderVersion) {
    const wxCodecInfo h264 = Derived(1);
    // The tag is the codec summary, then a fixed product part, then the given version text.
    EXPECT_EQ(MakeEncoderTag(h264, "4.1.103"), "H264 Q=70 S=5, TVX 1.12.2 4.1.103");

    const wxCodecInfo hap = Derived(9, [](wxCodecInfo& i) {
        i.exportAlpha = true;
        i.hapDxtEncoder = 1;
    });
    // With exportAlpha set, Hap kinds add Alpha. hapDxtEncoder 1 adds Squish here, while the Hap Q
    // cases below leave that setting at its default.
    EXPECT_EQ(MakeEncoderTag(hap, "4.1.103"), "Hap Alpha Squish, TVX 1.12.2 4.1.103");
    const wxCodecInfo hapQ = Derived(10, [](wxCodecInfo& i) { i.exportAlpha = true; });
    EXPECT_EQ(MakeEncoderTag(hapQ, "4.1.103"), "Hap Q Alpha, TVX 1.12.2 4.1.103");
    const wxCodecInfo hapNoAlpha = Derived(10);
    EXPECT_EQ(MakeEncoderTag(hapNoAlpha, "4.1.103"), "Hap Q, TVX 1.12.2 4.1.103");
    // Alpha names only the Hap family.
    const wxCodecInfo prores = Derived(8, [](wxCodecInfo& i) { i.exportAlpha = true; });
    // Empty version text leaves a trailing space after the product part.
    EXPECT_EQ(MakeEncoderTag(prores, ""), "ProRes 4444 A16, TVX 1.12.2 ");
}

TEST(EncoderTag, QuotedSoTheEncoderGetsTheTextBack) {
    wxCodecInfo info = Derived(1);
    // The summary is replaced after deriving, so the tag is built from this text.
    info.summary = "H264 \"quoted\" \\";
    MetadataFacts facts = FactsFor(Host::Premiere);
    facts.metadataTimecode = false;
    const wxString text = BuildMetadataText(info, facts);
    // The inner quotes become \" while the lone backslash stays single. Under the splitting rules
    // a backslash is literal unless a quote follows it, and here a comma follows.
    EXPECT_EQ(text, " -metadata:s encoder=\"H264 \\\"quoted\\\" \\, TVX 1.12.2 4.1.103\"");
    const auto args = SplitCommandLine(text.utf8_string());
    // Two arguments: -metadata:s and the encoder value.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], "encoder=H264 \"quoted\" \\, TVX 1.12.2 4.1.103");
}

TEST(Metadata, FullOrder) {
    wxCodecInfo info = Derived(8, [](wxCodecInfo& i) {
        i.exportAlpha = true;
        i.alphaMode = 1;
        // A 5 s start at the fixture's 25 fps gives 00:00:05:00.
        i.startTimecode = R(5, 1);
    });
    MetadataFacts facts = FactsFor(Host::Desktop);
    facts.enableXmp = true;
    facts.projectPath = "/p/a.aep";
    const wxString text = BuildMetadataText(info, facts);
    const int timecode = text.Find("-timecode 00:00:05:00 ");
    const int alpha = text.Find(" -metadata adobe_alpha=straight:0x000000 ");
    const int xmp = text.Find(" -metadata xmp=\"<?xpacket");
    const int tag = text.Find(" -metadata:s encoder=\"ProRes 4444 A16, TVX 1.12.2 4.1.103\"");
    // The time code comes first with no leading space, then the alpha tag, then the XMP packet,
    // and the encoder tag last.
    EXPECT_EQ(timecode, 0);
    EXPECT_GT(alpha, timecode);
    EXPECT_GT(xmp, alpha);
    EXPECT_GT(tag, xmp);
    EXPECT_TRUE(text.EndsWith("4.1.103\""));
}

} // namespace
} // namespace tvx
