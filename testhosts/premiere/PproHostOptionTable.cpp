/*
 * Defines every command-line option of the host as a row: its name, the placeholder of its value,
 * its help text, and an apply function. The apply function parses the value into the host's or the
 * job's options and answers false when the value is rejected. Rows with no name are headings for
 * the usage text and have no apply function. Export options reach their fields through three
 * adapters: ForExport hands an apply function the export job instead of the whole job, ExportCount
 * reads a bounded integer into a member of the host's export behaviour, and ExportSwitch turns a
 * member on. The table is built once, on the first call of OptionTable, and returned by reference
 * afterwards.
 */
#include "testhosts/premiere/PproHostOptionTable.h"

#include "hostapi/premiere/PixelFormats.h"
#include "testhosts/common/OptionValues.h"
#include "testhosts/common/RecordFields.h"
#include "testhosts/premiere/SyntheticSource.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tvx::pprohost {

using namespace ppro;
using testhost::AddNameValue;
using testhost::ParseFraction;
using testhost::ParseInt;
using testhost::ParseIntInRange;
using testhost::RecordFieldNames;

namespace {

// Named kinds are tested first, so a four-letter name such as ppro maps to its named code and
// never reaches the FourCC fallback. Any other four characters, such as abcd, become the code of
// those characters, and anything else is rejected.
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
    uint32 parts[3] = {0, 0, 0};
    int n = 0;
    while (!text.empty()) {
        if (n == 3) {
            return false;
        }
        const auto dot = text.find('.');
        int64 v = 0;
        // Each part must be a whole number from 0 to INT32_MAX. For the last part, substr up to
        // npos takes the rest of the text.
        if (!ParseInt(text.substr(0, dot), v) || v < 0 || v > INT32_MAX) {
            return false;
        }
        parts[n++] = static_cast<uint32>(v);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    if (n == 0) {
        return false;
    }
    // The version is written only after every part has parsed, so a rejected value leaves the
    // earlier version in place.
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
    default:
        // Any other count, 0 included, falls here.
        return 14; // all channels as one multi-channel track
    }
}

bool ParsePixelFormat(const std::string& text, uint32& format) {
    if (text.size() != 4) {
        return false;
    }
    // The four characters are passed as a zero-terminated string. The format is written even when
    // the synthetic source does not support it, but then the option is rejected.
    const char code[5] = {text[0], text[1], text[2], text[3], 0};
    format = MemoryFourCC(code);
    return SyntheticFrame::Supported(format);
}

using H = HostOptions;
using J = ExportJobOptions;

// An option of the export job, which sets only the host's options and the export's.
std::function<bool(const std::string&, HostOptions&, JobOptions&)>
ForExport(bool (*apply)(const std::string&, HostOptions&, ExportJobOptions&)) {
    // Adapts an export apply function to the table's signature by handing it the export job inside
    // the job options.
    return [apply](const std::string& v, HostOptions& h, JobOptions& j) {
        return apply(v, h, j.exportJob);
    };
}

// An option that sets a count of how the host behaves in the export, at least `lo`.
std::function<bool(const std::string&, HostOptions&, JobOptions&)>
ExportCount(int ExportHostOptions::*count, int64 lo) {
    return [count, lo](const std::string& v, HostOptions& h, JobOptions&) {
        // The value is parsed into the chosen member of the host's export options and must lie
        // between lo and INT32_MAX, so with lo 1 a value of 0 is rejected.
        return ParseIntInRange(v, h.exportOptions.*count, lo, INT32_MAX);
    };
}

// A switch of how the host behaves in the export.
std::function<bool(const std::string&, HostOptions&, JobOptions&)>
ExportSwitch(bool ExportHostOptions::*on) {
    return [on](const std::string&, HostOptions& h, JobOptions&) {
        // The value is ignored and the assignment yields true, so the switch is always accepted.
        return h.exportOptions.*on = true;
    };
}

} // namespace

const std::vector<PproOption>& OptionTable() {
    // Built once, on first use; the help text of --set embeds the record field names as they are
    // at that moment.
    static const std::vector<PproOption> table = {
        {{"--plugin", "PATH", "plug-in to load (default: TessavoxPPME.so beside this program)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             h.pluginPath = v;
             // An empty path is stored but rejected.
             return !v.empty();
         }},
        {{"--host", "ppro|ame|prel|fxtc|CODE", "application the host reports (default ppro)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseHostKind(v, h.appCode);
         }},
        {{"--host-version", "A[.B[.C]]", "application version (default 27.1.0)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseVersion(v, h.version);
         }},
        {{"--no-version-info", nullptr, "the application version query fails"},
         [](const std::string&, HostOptions& h, JobOptions&) {
             h.versionAvailable = false;
             return true;
         }},
        {{"--ticks-per-second", "N", "the host's time base (default 254016000000)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // Zero and negative time bases are rejected.
             return ParseInt(v, h.ticksPerSecond) && h.ticksPerSecond > 0;
         }},
        {{"--markers", "NAME@START+DURATION,...", "sequence markers, in frames or ticks (Nt)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             std::string ignored;
             // Only success matters here; the marker parser's message is dropped.
             return ParseSequenceMarkers(v, h.markers, ignored);
         }},
        {{"--width", "N", "source frame width (default 1920)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseIntInRange(v, h.source.width, 0, 65536);
         }},
        {{"--height", "N", "source frame height (default 1080)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseIntInRange(v, h.source.height, 0, 65536);
         }},
        {{"--fps", "N or N/D", "source frame rate (default 24)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // 0 is accepted on purpose: a damaged source the exporter must survive.
             return ParseFraction(v, h.source.fpsNum, h.source.fpsDen) && h.source.fpsNum >= 0 &&
                    h.source.fpsDen > 0;
         }},
        {{"--field-type", "0|1|2", "source field order"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseIntInRange(v, h.source.fieldType, 0, 2);
         }},
        {{"--par", "N/D", "source pixel aspect"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             int64 n = 0;
             int64 d = 0;
             // Both parts must be positive and fit an int32 before they are narrowed.
             if (!ParseFraction(v, n, d) || n <= 0 || d <= 0 || n > INT32_MAX || d > INT32_MAX) {
                 return false;
             }
             h.source.pixelAspectNum = static_cast<int32>(n);
             h.source.pixelAspectDen = static_cast<int32>(d);
             return true;
         }},
        {{"--audio", "CHANNELS", "source audio channels (default 2)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             if (!ParseIntInRange(v, h.source.channelCount, 0, 64)) {
                 return false;
             }
             // The channel type follows the count, so --audio 6 sets 6 channels and type 3. It is
             // set only when the count parsed within 0 to 64.
             h.source.channelType = ChannelTypeForCount(h.source.channelCount);
             return true;
         }},
        {{"--audio-rate", "HZ", "source sample rate (default 48000)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // The rate must be above zero.
             return testhost::ParseReal(v, h.source.sampleRate) && h.source.sampleRate > 0;
         }},
        {{"--vr", "P,L,H,V",
          "the sequence's VR projection, stereo layout and captured views (default 0,0,0,0: "
          "not VR)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // PROJECTION,LAYOUT,HVIEW,VVIEW
             int32 parts[4] = {0, 0, 0, 0};
             // Exactly four comma-separated integers are required: each of the first three parts
             // must be followed by a comma and the fourth must not. So 1,0,360,180 is taken,
             // 1,0,360 fails at the third part, and 1,0,360,180,5 fails at the fourth.
             std::string_view rest = v;
             for (int i = 0; i < 4; ++i) {
                 const auto comma = rest.find(',');
                 if ((comma == std::string_view::npos) != (i == 3) ||
                     !ParseIntInRange(rest.substr(0, comma), parts[i], INT32_MIN, INT32_MAX)) {
                     return false;
                 }
                 rest = i < 3 ? rest.substr(comma + 1) : std::string_view();
             }
             // The sequence's VR fields change only after all four parts have parsed.
             h.source.vrProjection = parts[0];
             h.source.vrStereoLayout = parts[1];
             h.source.vrHorizontalView = parts[2];
             h.source.vrVerticalView = parts[3];
             return true;
         }},
        {{"--alpha-type", "N", "the host's alpha type (0 straight, else premultiplied)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseIntInRange(v, h.alpha.type, INT32_MIN, INT32_MAX);
         }},
        {{"--matte-colour", "RRGGBB", "the host's alpha matte colour (hexadecimal)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // RRGGBB in hexadecimal
             char* end = nullptr;
             // The value must be exactly six characters, all consumed as hexadecimal; FF8000
             // becomes 0xFF8000.
             const unsigned long colour = std::strtoul(v.c_str(), &end, 16);
             if (v.size() != 6 || end != v.c_str() + v.size()) {
                 return false;
             }
             h.alpha.matteColour = static_cast<int32>(colour);
             return true;
         }},
        {{"--alpha-invert", "0|1", "the host inverts the alpha it renders"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             return ParseIntInRange(v, h.alpha.invert, 0, 1);
         }},
        {{"--refuse-suite", "NAME[@V]", "refuse a suite (repeatable)"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             // The set keeps each name once, however often it is given. An empty value is inserted
             // but rejected.
             h.refusedSuites.insert(v);
             return !v.empty();
         }},
        {{"--fail-alloc", "N", "refuse the Nth memory request"},
         [](const std::string& v, HostOptions& h, JobOptions&) {
             int32 n = 0;
             // Only values of 1 and above can be given; 0, meaning never, is the default and
             // cannot be set here.
             if (!ParseIntInRange(v, n, 1, INT32_MAX)) {
                 return false;
             }
             h.failAllocationAt = n;
             return true;
         }},
        {{"--stored-record", "FILE", "restore these bytes as the settings button's data"},
         [](const std::string& v, HostOptions&, JobOptions& j) {
             j.storedRecordPath = v;
             // Any path, even an empty one, is accepted and marks the stored record as given.
             j.hasStoredRecord = true;
             return true;
         }},
        {{"--param", "IDENT=VALUE", "set an exporter parameter (repeatable)"},
         [](const std::string& v, HostOptions&, JobOptions& j) {
             // Each IDENT=VALUE pair is appended, so repeats keep their order.
             return AddNameValue(v, j.paramValues);
         }},
        {{"--held-record", "FILE", "the settings button holds these bytes when the steps run"},
         [](const std::string& v, HostOptions&, JobOptions& j) {
             j.heldRecordPath = v;
             return !v.empty();
         }},
        {{"--refuse-record-store", nullptr, "refuse every store of a button's data"},
         [](const std::string&, HostOptions& h, JobOptions&) {
             h.refuseArbStore = true;
             return true;
         }},
        {{"--press", "IDENT", "press a parameter button (repeatable)"},
         [](const std::string& v, HostOptions&, JobOptions& j) {
             // Presses and changes share one list, so they run in the order they appear on the
             // command line.
             j.steps.push_back("press:" + v);
             return !v.empty();
         }},
        {{"--press-while-open", "IDENT",
          "press IDENT again from the host's main loop while a press runs"},
         [](const std::string& v, HostOptions&, JobOptions& j) {
             // Each --press-while-open replaces the identifier, so only the last one counts.
             j.pressWhileOpen = v;
             return !v.empty();
         }},
        {{"--change", "IDENT", "tell the exporter a parameter changed (repeatable)"},
         [](const std::string& v, HostOptions&, JobOptions& j) {
             j.steps.push_back("change:" + v);
             return !v.empty();
         }},
        {{"--print-registration", nullptr, "print what the exporter registered at start-up"},
         [](const std::string&, HostOptions&, JobOptions& j) {
             // The assignment yields true, so the switch is always accepted; the other print
             // switches and --help work the same way.
             return j.printRegistration = true;
         }},
        {{"--print-params", nullptr, "print the parameters after the steps"},
         [](const std::string&, HostOptions&, JobOptions& j) { return j.printParams = true; }},
        {{"--print-record", nullptr, "print the settings button's data after the steps"},
         [](const std::string&, HostOptions&, JobOptions& j) { return j.printRecord = true; }},
        {{"--print-extension", nullptr, "print the file extension the exporter answers"},
         [](const std::string&, HostOptions&, JobOptions& j) { return j.printExtension = true; }},
        {{"--help", nullptr, "print this help"},
         [](const std::string&, HostOptions&, JobOptions& j) { return j.help = true; }},
        {{nullptr, nullptr, "Export (the main job, run when --out is given):"}, nullptr},
        {{"--out", "PATH", "the output file object's path", testhost::kNamesAFile},
         ForExport([](const std::string& v, H& h, J& j) {
             // The path goes into the host's export options, and the export job is marked as
             // requested.
             h.exportOptions.outputPath = v;
             j.requested = true;
             return !v.empty();
         })},
        {{"--codec", "N",
          "codec kind 1..15 (7 ProRes 422 HQ, 8 ProRes 4444, 9 Hap, 1 H.264, 15 GIF)"},
         ForExport([](const std::string& v, H&, J& j) {
             int64 n = 0;
             // Kinds outside 1 to 15 are rejected.
             if (!ParseInt(v, n) || n < 1 || n > 15) {
                 return false;
             }
             j.codecKind = int32(n);
             return true;
         })},
        {{"--container", "mov|mp4", "the Format parameter"},
         ForExport([](const std::string& v, H&, J& j) {
             // mp4 gives 1 and mov gives 2; anything else gives 0 and is rejected.
             j.formatPopup = v == "mp4" ? 1 : v == "mov" ? 2 : 0;
             return j.formatPopup != 0;
         })},
        {{"--frames", "N", "sequence length in frames (default 48)"},
         ForExport([](const std::string& v, H&, J& j) {
             // Zero frames are accepted; negative counts are rejected.
             return ParseInt(v, j.frames) && j.frames >= 0;
         })},
        {{"--set", "FIELD=VALUE",
          "any other setting of the record, stored as given, unchecked (repeatable): " +
              RecordFieldNames()},
         ForExport([](const std::string& v, H&, J& j) { return AddNameValue(v, j.fields); })},
        {{"--params-id", "ID", "the whole record as the desktop program's identifier"},
         ForExport([](const std::string& v, H&, J& j) {
             // An empty identifier is stored and flagged but rejected.
             j.paramsId = v;
             j.hasParamsId = true;
             return !v.empty();
         })},
        {{"--timecode", "HH:MM:SS:FF",
          "the sequence's start time code (';' before FF: drop frame)"},
         ForExport([](const std::string& v, H&, J& j) {
             // The time code is kept as text and is not checked here.
             j.timecode = v;
             return !v.empty();
         })},
        {{"--alpha", nullptr, "the source carries alpha"},
         ForExport(
             [](const std::string&, H& h, J&) { return h.exportOptions.sourceAlpha = true; })},
        {{"--detail", nullptr, "the picture carries fine grain (large encoded frames)"},
         ExportSwitch(&ExportHostOptions::detail)},
        {{"--print-summary", nullptr, "print the parameter summary and output settings"},
         ForExport([](const std::string&, H&, J& j) { return j.printSummary = true; })},
        {{nullptr, nullptr, "Host behaviour on request:"}, nullptr},
        {{"--row-padding", "N", "bytes added to every delivered row"},
         ExportCount(&ExportHostOptions::rowPadding, 0)},
        {{"--deliver-format", "CODE",
          "deliver frames in this pixel format (bgra, bgrx, yuy2, yuy3, vuya, Vuya, Bgra, Yv17)"},
         ForExport([](const std::string& v, H& h, J&) {
             // Only four-character codes the synthetic source supports are accepted.
             return ParsePixelFormat(v, h.exportOptions.deliverFormat);
         })},
        {{"--deliver-size", "WxH", "deliver frames of this size"},
         ForExport([](const std::string& v, H& h, J&) {
             // The size splits at the first x, so 640x360 gives 640 by 360. Each side must be at
             // least 1, and text without an x is rejected.
             const auto x = v.find('x');
             return x != std::string::npos &&
                    ParseIntInRange(v.substr(0, x), h.exportOptions.deliverWidth, 1, INT32_MAX) &&
                    ParseIntInRange(v.substr(x + 1), h.exportOptions.deliverHeight, 1, INT32_MAX);
         })},
        {{"--report-row-bytes", "N", "claim these row bytes for every frame"},
         ExportCount(&ExportHostOptions::reportedRowBytes, 1)},
        {{"--repeat", "N", "hand every frame over once for N frames of the range"},
         ExportCount(&ExportHostOptions::repeat, 1)},
        {{"--refuse-frame-bounds", nullptr, "the host cannot tell a frame's size"},
         ExportSwitch(&ExportHostOptions::refuseFrameBounds)},
        {{"--null-frame", "N", "hand frame N over without a frame"},
         ExportCount(&ExportHostOptions::nullFrameAt, 0)},
        {{"--pause-at-frame", "N", "the user pauses there"},
         ExportCount(&ExportHostOptions::pauseAtFrame, 0)},
        {{"--cancel-at-frame", "N", "the user cancels there"},
         ExportCount(&ExportHostOptions::cancelAtFrame, 0)},
        {{"--pause-at-progress", "K", "the user pauses at the Kth progress update"},
         ExportCount(&ExportHostOptions::pauseAtProgress, 1)},
        {{"--cancel-at-progress", "K", "the user cancels at the Kth progress update"},
         ExportCount(&ExportHostOptions::cancelAtProgress, 1)},
        {{"--cancel-while-paused", nullptr, "the user cancels instead of resuming"},
         ExportSwitch(&ExportHostOptions::cancelWhilePaused)},
        {{"--max-blip", "N", "the audio renderers' largest block"},
         ExportCount(&ExportHostOptions::maxBlip, 0)},
        {{"--fail-audio-read", "K", "the Kth audio read fails"},
         ExportCount(&ExportHostOptions::failAudioReadAt, 1)},
        {{"--fail-audio-renderer", nullptr, "audio renderers cannot be made"},
         ExportSwitch(&ExportHostOptions::failAudioRenderer)},
    };
    return table;
}

} // namespace tvx::pprohost
