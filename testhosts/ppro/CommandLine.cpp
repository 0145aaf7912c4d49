/*
 * Parses the ppro test host's arguments into HostOptions and JobOptions through a table of option
 * specs. Each spec holds a name, whether it takes the next argument as its value, and a function
 * that applies the value. ParseCommandLine sets the default plug-in path, then walks the arguments
 * left to right and offers any name not in the table to ParseExportOption. The first bad value or
 * unknown option stops parsing, with the message in error. A later option overwrites an earlier
 * one, except --refuse-suite, --press and --change, which collect their values.
 */
#include "testhosts/ppro/CommandLine.h"

#include "platform/ProgramFolder.h"
#include "testhosts/common/OptionValues.h"

#include <cstdlib>
#include <functional>
#include <string_view>

namespace tvx::pprohost {

using namespace ppro;
using testhost::AddNameValue;
using testhost::ParseFraction;
using testhost::ParseInt;

namespace {

// Accepts only values within lo..hi inclusive, so the narrowing cast cannot wrap; out is untouched
// on failure.
bool ParseInt32(std::string_view text, int32& out, int64 lo, int64 hi) {
    int64 v = 0;
    if (!ParseInt(text, v) || v < lo || v > hi) {
        return false;
    }
    out = static_cast<int32>(v);
    return true;
}

// The short names map to fixed application codes, with 'ae' as an alias of 'fxtc'; any other
// four-character text becomes its own code through FourCC, so any application code can be
// reported.
bool ParseHostKind(std::string_view text, uint32& code) {
    if (text == "ppro") {
        code = kAppPremierePro;
    } else if (text == "ame") {
        code = kAppMediaEncoder;
    } else if (text == "prel") {
        code = kAppPremiereElements;
    } else if (text == "fxtc" || text == "ae") {
        code = kAppAfterEffects;
    } else if (text.size() == 4) {
        code = FourCC(text[0], text[1], text[2], text[3]);
    } else {
        return false;
    }
    return true;
}

// "27", "27.1" or "27.1.3".
bool ParseVersion(std::string_view text, uint32 (&version)[3]) {
    // Up to three dot-separated parts, each 0..INT32_MAX; missing parts stay 0, so "27" gives
    // 27.0.0. A trailing dot ends the text, so "27." is also accepted, and version is written only
    // on success.
    uint32 parts[3] = {0, 0, 0};
    int n = 0;
    while (!text.empty()) {
        if (n == 3) {
            return false;
        }
        const auto dot = text.find('.');
        int64 v = 0;
        if (!ParseInt(text.substr(0, dot), v) || v < 0 || v > INT32_MAX) {
            return false;
        }
        parts[n++] = static_cast<uint32>(v);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    // Empty text is refused.
    if (n == 0) {
        return false;
    }
    std::copy(parts, parts + 3, version);
    return true;
}

// The channel type a sequence of that many channels shows the exporter.
int32 ChannelTypeForCount(int32 channels) {
    switch (channels) {
    case 1:
        return 1; // mono
    case 2:
        return 2; // stereo
    case 6:
        return 3; // 5.1
    // Every other count, including 0, gets the multi-channel type.
    default:
        return 14; // all channels as one multi-channel track
    }
}

// apply answers false for a bad value; options without a value share the same signature and ignore
// the text.
struct OptionSpec {
    const char* name;
    bool takesValue;
    std::function<bool(const std::string&, HostOptions&, JobOptions&)> apply;
};

// Built once on first use; the lookup compares names exactly, so the order of entries does not
// matter.
const std::vector<OptionSpec>& Options() {
    static const std::vector<OptionSpec> specs = {
        {"--plugin", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             h.pluginPath = v;
             // Several options store their value before checking it, so a refused value may
             // already sit in the options when parsing stops.
             return !v.empty();
         }},
        {"--host", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseHostKind(v, h.appCode);
         }},
        {"--host-version", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseVersion(v, h.version);
         }},
        {"--no-version-info", false,
         [](const std::string&, HostOptions& h, JobOptions&) {
             h.versionAvailable = false;
             return true;
         }},
        {"--ticks-per-second", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseInt(v, h.ticksPerSecond) && h.ticksPerSecond > 0;
         }},
        {"--markers", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             std::string ignored;
             // The marker parser's message is dropped, so a bad list is reported only as a bad
             // value for --markers.
             return ParseSequenceMarkers(v, h.markers, ignored);
         }},
        {"--width", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // Width and height accept 0 through 65536.
             return ParseInt32(v, h.source.width, 0, 65536);
         }},
        {"--height", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseInt32(v, h.source.height, 0, 65536);
         }},
        {"--fps", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // 0 is accepted on purpose: a damaged source the exporter must survive.
             return ParseFraction(v, h.source.fpsNum, h.source.fpsDen) && h.source.fpsNum >= 0 &&
                    h.source.fpsDen > 0;
         }},
        {"--field-type", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseInt32(v, h.source.fieldType, 0, 2);
         }},
        {"--par", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             int64 n = 0;
             int64 d = 0;
             // Both terms must be positive and within int32 before they are narrowed.
             if (!ParseFraction(v, n, d) || n <= 0 || d <= 0 || n > INT32_MAX || d > INT32_MAX) {
                 return false;
             }
             h.source.pixelAspectNum = static_cast<int32>(n);
             h.source.pixelAspectDen = static_cast<int32>(d);
             return true;
         }},
        {"--audio", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             if (!ParseInt32(v, h.source.channelCount, 0, 64)) {
                 return false;
             }
             // The channel type follows the count: --audio 6 gives type 3 and --audio 4 gives 14.
             h.source.channelType = ChannelTypeForCount(h.source.channelCount);
             return true;
         }},
        {"--audio-rate", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             char* end = nullptr;
             h.source.sampleRate = std::strtod(v.c_str(), &end);
             // strtod must consume the whole text and give a positive rate; the empty check is
             // needed because empty text leaves end at the start, which is also its end. "48000"
             // passes while "48k" and "" fail.
             return !v.empty() && end == v.c_str() + v.size() && h.source.sampleRate > 0;
         }},
        {"--vr", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // PROJECTION,LAYOUT,HVIEW,VVIEW
             int32 parts[4] = {0, 0, 0, 0};
             std::string_view rest = v;
             // Exactly four integers: a comma must follow each of the first three and none the
             // fourth, so "1,2,3" and "1,2,3,4,5" both fail. The fields change only after all four
             // parse.
             for (int i = 0; i < 4; ++i) {
                 const auto comma = rest.find(',');
                 if ((comma == std::string_view::npos) != (i == 3) ||
                     !ParseInt32(rest.substr(0, comma), parts[i], INT32_MIN, INT32_MAX)) {
                     return false;
                 }
                 rest = i < 3 ? rest.substr(comma + 1) : std::string_view();
             }
             h.source.vrProjection = parts[0];
             h.source.vrStereoLayout = parts[1];
             h.source.vrHorizontalView = parts[2];
             h.source.vrVerticalView = parts[3];
             return true;
         }},
        {"--alpha-type", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseInt32(v, h.alpha.type, INT32_MIN, INT32_MAX);
         }},
        {"--matte-colour", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // RRGGBB in hexadecimal
             char* end = nullptr;
             const unsigned long colour = std::strtoul(v.c_str(), &end, 16);
             // Exactly six characters, all consumed as hexadecimal: "FF8000" gives 0xFF8000.
             if (v.size() != 6 || end != v.c_str() + v.size()) {
                 return false;
             }
             h.alpha.matteColour = static_cast<int32>(colour);
             return true;
         }},
        {"--alpha-invert", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseInt32(v, h.alpha.invert, 0, 1);
         }},
        {"--refuse-suite", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // Names collect in a set, so repeating a name has no further effect; an empty name is
             // inserted but fails the option.
             h.refusedSuites.insert(v);
             return !v.empty();
         }},
        {"--fail-alloc", true,
         [](const std::string& v, HostOptions& h, JobOptions&) {
             int32 n = 0;
             // Allocation counts start at 1, so 0 and negatives are refused.
             if (!ParseInt32(v, n, 1, INT32_MAX)) {
                 return false;
             }
             h.failAllocationAt = n;
             return true;
         }},
        {"--stored-record", true,
         [](const std::string& v, HostOptions&, JobOptions& j) {
             // Any path is taken here, even an empty one, and hasStoredRecord records that the
             // option was given.
             j.storedRecordPath = v;
             j.hasStoredRecord = true;
             return true;
         }},
        {"--held-record", true,
         [](const std::string& v, HostOptions&, JobOptions& j) {
             j.heldRecordPath = v;
             return !v.empty();
         }},
        {"--press-while-open", true,
         [](const std::string& v, HostOptions&, JobOptions& j) {
             j.pressWhileOpen = v;
             return !v.empty();
         }},
        {"--refuse-record-store", false,
         [](const std::string&, HostOptions& h, JobOptions&) {
             h.refuseArbStore = true;
             return true;
         }},
        {"--param", true,
         [](const std::string& v, HostOptions&, JobOptions& j) {
             return AddNameValue(v, j.paramValues);
         }},
        {"--press", true,
         [](const std::string& v, HostOptions&, JobOptions& j) {
             // Presses and changes share one list with a prefix, which keeps them interleaved in
             // command-line order.
             j.steps.push_back("press:" + v);
             return !v.empty();
         }},
        {"--change", true,
         [](const std::string& v, HostOptions&, JobOptions& j) {
             j.steps.push_back("change:" + v);
             return !v.empty();
         }},
        {"--print-registration", false,
         [](const std::string&, HostOptions&, JobOptions& j) {
             // The assignment yields true, so flag options always succeed.
             return j.printRegistration = true;
         }},
        {"--print-params", false,
         [](const std::string&, HostOptions&, JobOptions& j) { return j.printParams = true; }},
        {"--print-record", false,
         [](const std::string&, HostOptions&, JobOptions& j) { return j.printRecord = true; }},
        {"--print-extension", false,
         [](const std::string&, HostOptions&, JobOptions& j) { return j.printExtension = true; }},
        {"--help", false,
         [](const std::string&, HostOptions&, JobOptions& j) { return j.help = true; }},
    };
    return specs;
}

} // namespace

bool ParseCommandLine(int argc, char** argv, HostOptions& host, JobOptions& job,
                      std::string& error) {
    // Set before the loop so that a --plugin given later replaces it.
    host.pluginPath = ProgramFolder() + "TessavoxPPME.so";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const OptionSpec* spec = nullptr;
        for (const auto& s : Options()) {
            if (arg == s.name) {
                spec = &s;
            }
        }
        if (spec == nullptr) {
            bool known = false;
            // ParseExportOption sets known when the name is one of its own and may advance i past
            // a value. If it knew the name but failed, its error stands; otherwise the argument is
            // unknown.
            if (ParseExportOption(argc, argv, i, host, job.exportJob, known, error)) {
                continue;
            }
            if (!known) {
                error = "unknown option " + arg;
            }
            return false;
        }
        std::string value;
        if (spec->takesValue) {
            // A value-taking option given as the last argument fails instead of reading past argv.
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!spec->apply(value, host, job)) {
            error = "bad value for " + arg + ": " + value;
            return false;
        }
    }
    return true;
}

// Appends ExportUsageText, so one message covers both option tables.
std::string UsageText() {
    return "usage: tvx-ppro-host [options]\n"
           "Loads the exporter plug-in and drives it as Premiere Pro or Media Encoder would.\n"
           "  --plugin PATH             plug-in to load (default: TessavoxPPME.so beside this "
           "program)\n"
           "  --host ppro|ame|prel|fxtc|CODE   application the host reports (default ppro)\n"
           "  --host-version A[.B[.C]]  application version (default 27.1.0)\n"
           "  --no-version-info         the application version query fails\n"
           "  --ticks-per-second N      the host's time base (default 254016000000)\n"
           "  --markers NAME@START+DURATION,...   sequence markers, in frames or ticks (Nt)\n"
           "  --width N --height N      source frame size (default 1920 x 1080)\n"
           "  --fps N or N/D            source frame rate (default 24)\n"
           "  --field-type 0|1|2        source field order\n"
           "  --par N/D                 source pixel aspect\n"
           "  --audio CHANNELS          source audio channels (default 2)\n"
           "  --audio-rate HZ           source sample rate (default 48000)\n"
           "  --vr P,L,H,V              the sequence's VR projection, stereo layout and captured "
           "views (default 0,0,0,0: not VR)\n"
           "  --alpha-type N            the host's alpha type (0 straight, else premultiplied)\n"
           "  --matte-colour RRGGBB     the host's alpha matte colour (hexadecimal)\n"
           "  --alpha-invert 0|1        the host inverts the alpha it renders\n"
           "  --refuse-suite NAME[@V]   refuse a suite (repeatable)\n"
           "  --fail-alloc N            refuse the Nth memory request\n"
           "  --stored-record FILE      restore these bytes as the settings button's data\n"
           "  --param IDENT=VALUE       set an exporter parameter (repeatable)\n"
           "  --held-record FILE        the settings button holds these bytes when the steps "
           "run\n"
           "  --refuse-record-store     refuse every store of a button's data\n"
           "  --press IDENT             press a parameter button (repeatable)\n"
           "  --press-while-open IDENT  press IDENT again from the host's main loop while a "
           "press runs\n"
           "  --change IDENT            tell the exporter a parameter changed (repeatable)\n"
           "  --print-registration --print-params --print-record --print-extension\n" +
           ExportUsageText();
}

} // namespace tvx::pprohost
