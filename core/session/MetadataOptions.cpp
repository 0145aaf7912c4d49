/*
 * Builds the metadata options of the encoder's command line: the start time code, an alpha-mode
 * tag, an XMP packet pointing back to the project, and the stream's encoder tag.
 * UpdateStartTimecode works out the start with 128-bit fractions built from the host's rational
 * times and writes it back into info.startTimecode. BuildMetadataText calls it first and then
 * reads that updated value to decide whether a time code is written, so the order matters. The XMP
 * packet and the encoder tag are each passed through QuoteEscaped as a single option value.
 */
#include "core/session/MetadataOptions.h"

#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/util/FormatTimecode.h"
#include "core/util/Quote.h"
#include "core/util/Rational.h"

#include <cstdint>

namespace tvx {
namespace {

constexpr const char* kProductVersion = "1.12.2";

// Exact fraction arithmetic on the host's times: their numerators and denominators are tick
// counts that a product of two can overflow in 64 bits.
struct Fraction {
    __int128 numerator = 0;
    __int128 denominator = 1;
};

Fraction ToFraction(const Rational& value) {
    return {static_cast<__int128>(value.numerator), static_cast<__int128>(value.denominator)};
}

// Euclid's algorithm on absolute values, so the result is never negative: Gcd(-12, 18) gives 6.
// Gcd(0, 0) gives 0.
__int128 Gcd(__int128 a, __int128 b) {
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const __int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Divides only when g > 1, so 0/0 stays as it is. Signs are kept, so 0/-5 becomes 0/-1 and -6/4
// becomes -3/2.
Fraction Reduced(Fraction value) {
    const __int128 g = Gcd(value.numerator, value.denominator);
    if (g > 1) {
        value.numerator /= g;
        value.denominator /= g;
    }
    return value;
}

// Equal denominators skip the cross product. Otherwise 1/30 + 1/60 becomes (60 + 30)/1800, which
// reduces to 1/20.
Fraction Add(const Fraction& a, const Fraction& b) {
    if (a.denominator == b.denominator)
        return Reduced({a.numerator + b.numerator, a.denominator});
    return Reduced(
        {a.numerator * b.denominator + b.numerator * a.denominator, a.denominator * b.denominator});
}

// At NTSC rates, 3003/1 scaled by 1000/1001 gives 3003000/1001, which reduces to 3000/1.
Fraction Scale(const Fraction& value, __int128 numerator, __int128 denominator) {
    return Reduced({value.numerator * numerator, value.denominator * denominator});
}

// Compares by cross-multiplying in 128 bits, so 1/2 and 2/4 count as the same and no 64-bit
// product can overflow.
bool SameFraction(const Rational& a, const Rational& b) {
    if (a.denominator == b.denominator)
        return a.numerator == b.numerator;
    return static_cast<__int128>(a.numerator) * static_cast<__int128>(b.denominator) ==
           static_cast<__int128>(b.numerator) * static_cast<__int128>(a.denominator);
}

// Narrows back to the 64-bit Rational fields; the value is then passed through NormaliseRational.
void Store(const Fraction& value, Rational& target) {
    target.numerator = static_cast<int64_t>(value.numerator);
    target.denominator = static_cast<uint64_t>(value.denominator);
    NormaliseRational(target);
}

// Replaces the five characters that are special in XML attribute values; every other character is
// copied unchanged.
wxString XmlEscaped(const wxString& text) {
    wxString escaped;
    for (const auto ch : text) {
        switch (static_cast<wxUniChar>(ch).GetValue()) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

wxString EscapedQuoted(const wxString& text) {
    wxString quoted;
    QuoteEscaped(text, quoted);
    return quoted;
}

} // namespace

// After Effects starts from the composition start and adds the work-area start only when the
// render's duration equals the work area's as a fraction. Other hosts keep startTimecode and scale
// it only for Premiere-family NTSC renders.
void UpdateStartTimecode(wxCodecInfo& info, const MetadataFacts& facts) {
    Fraction start;
    if (facts.isAfterEffects) {
        start = ToFraction(info.compStartTime);
        if (SameFraction(info.renderDuration, info.workAreaDuration))
            start = Add(start, ToFraction(info.workAreaStart));
        // Reducing before scaling keeps the numbers that Scale multiplies small.
        if (facts.ntsc)
            start = Scale(Reduced(start), 1000, 1001);
    } else {
        start = ToFraction(info.startTimecode);
        if (facts.isPremiereFamily && facts.ntsc)
            start = Scale(start, 1000, 1001);
    }
    Store(start, info.startTimecode);
}

// renderItemId is written as the composition ID. The project path goes into the fullPath
// attribute, so it is XML-escaped first.
wxString MakeXmpPacket(const wxString& projectPath, int32_t renderItemId) {
    wxString packet;
    packet << "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.6-c140 79.160302, "
              "2017/03/02-16:59:38        \">\n"
           << " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           << "  <rdf:Description rdf:about=\"\"\n"
           << "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           << "    xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\"\n"
           << "    xmlns:stDim=\"http://ns.adobe.com/xap/1.0/sType/Dimensions#\"\n"
           << "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
           << "    xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\"\n"
           << "    xmlns:creatorAtom=\"http://ns.adobe.com/creatorAtom/1.0/\"\n"
           << "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           << "   <creatorAtom:windowsAtom\n"
           << "    creatorAtom:extension=\".aep\"\n"
           << "    creatorAtom:invocationFlags=\"-ep\"/>\n"
           << "   <creatorAtom:macAtom\n"
           << "    creatorAtom:applicationCode=\"1180193859\"\n"
           << "    creatorAtom:invocationAppleEvent=\"1131559026\"/>\n"
           << "   <creatorAtom:aeProjectLink\n"
           << "      creatorAtom:compositionID=\""
           << wxString::Format("%ld", static_cast<long>(renderItemId)) << "\"\n"
           << "      creatorAtom:renderQueueItemID=\"-1\"\n"
           << "      creatorAtom:renderOutputModuleIndex=\"-1\"\n"
           << "    creatorAtom:fullPath=\"" << XmlEscaped(projectPath) << "\"/>\n"
           << "  </rdf:Description>\n"
           << " </rdf:RDF>\n"
           << "</x:xmpmeta>\n"
           << "<?xpacket end=\"w\"?>";
    return packet;
}

wxString MakeEncoderTag(const wxCodecInfo& info, const wxString& encoderVersionText) {
    wxString name = info.summary;
    // Only Hap-family codecs exporting alpha are renamed, and only when the summary contains the
    // plain name that Replace looks for.
    if (info.exportAlpha && info.codecFamily == kCodecFamilyHap) {
        if (info.codecKind == kCodecHap)
            name.Replace("Hap", "Hap Alpha");
        else if (info.codecKind == kCodecHapQ)
            name.Replace("Hap Q", "Hap Q Alpha");
    }
    return name + ", TVX " + kProductVersion + " " + encoderVersionText;
}

wxString BuildMetadataText(wxCodecInfo& info, const MetadataFacts& facts) {
    UpdateStartTimecode(info, facts);

    wxString text;
    // A negative start, or the global setting turned off, writes no time code and leaves dropFrame
    // unchanged.
    if (info.startTimecode.numerator >= 0 && facts.metadataTimecode) {
        info.dropFrame = false;
        text =
            "-timecode " + FormatTimecode(info.startTimecode, info.frameRate, false, false) + " ";
    }
    // The matte colour becomes three hex bytes: {255, 0, 16} gives ":0xFF0010 ". Any alphaMode
    // other than 2 is tagged straight.
    if (info.exportAlpha && info.container == 2) {
        text += " -metadata adobe_alpha=";
        text += info.alphaMode == 2 ? "premul" : "straight";
        text += wxString::Format(":0x%02X%02X%02X ", info.alphaMatteColor[0],
                                 info.alphaMatteColor[1], info.alphaMatteColor[2]);
    }
    // The XMP packet is written only for After Effects or other hosts, with the setting on,
    // container 2 and a project path longer than three characters.
    if ((facts.isAfterEffects || facts.isOtherHost) && facts.enableXmp && info.container == 2 &&
        facts.projectPath.length() > 3) {
        text += " -metadata xmp=";
        text += EscapedQuoted(MakeXmpPacket(facts.projectPath, facts.renderItemId));
    }
    // The encoder tag is appended on every path and is the last option in the text.
    text += " -metadata:s encoder=";
    text += EscapedQuoted(MakeEncoderTag(info, facts.encoderVersionText));
    return text;
}

} // namespace tvx
