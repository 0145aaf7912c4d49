/*
 * Runs the ppro test host's export job against the loaded exporter and parses the options that job
 * needs. RunExportJob turns the start time code into source facts, then drives Startup,
 * BeginInstance, default parameters, the preset, PostProcessParams, parameter overrides, optional
 * summaries and the export. It finishes with EndInstance and Shutdown, and each stage runs only
 * when the stages it needs succeeded. After shutdown it gathers the host's unbalanced acquisitions
 * and unreleased audio renderers, and any of them turns the exit status into 3.
 */
#include "testhosts/ppro/ExportJob.h"

#include "core/model/ParamsId.h"
#include "core/model/tvxOS.h"
#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "hostapi/premiere/PixelFormats.h"
#include "testhosts/common/OptionValues.h"
#include "testhosts/common/RecordFields.h"
#include "testhosts/ppro/CommandLine.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace tvx::pprohost {

using namespace ppro;
using testhost::AddNameValue;
using testhost::ParseInt;
using testhost::RecordFieldNames;
using testhost::SetRecordField;

namespace {

// lo is inclusive and INT32_MAX is the top, so the int cast keeps the value; out is untouched on
// failure.
bool ParseCount(const std::string& text, int& out, int64 lo) {
    int64 v = 0;
    if (!ParseInt(text, v) || v < lo || v > INT32_MAX) {
        return false;
    }
    out = int(v);
    return true;
}

// Exactly four characters, made into a code by MemoryFourCC. The option fails unless
// SyntheticFrame supports that format, though format is written either way.
bool ParsePixelFormat(const std::string& text, uint32& format) {
    if (text.size() != 4) {
        return false;
    }
    const char code[5] = {text[0], text[1], text[2], text[3], 0};
    format = MemoryFourCC(code);
    return SyntheticFrame::Supported(format);
}

struct ExportOptionSpec {
    const char* name;
    bool takesValue;
    std::function<bool(const std::string&, HostOptions&, ExportJobOptions&)> apply;
};

const std::vector<ExportOptionSpec>& Specs() {
    using H = HostOptions;
    using J = ExportJobOptions;
    static const std::vector<ExportOptionSpec> specs = {
        {"--out", true,
         [](const std::string& v, H& h, J& j) {
             h.exportOptions.outputPath = v;
             j.requested = true;
             return !v.empty();
         }},
        {"--codec", true,
         [](const std::string& v, H&, J& j) {
             int64 n = 0;
             // Kinds run from 1 to 15, leaving 0 to mean no --codec, which ApplyPreset tests for.
             if (!ParseInt(v, n) || n < 1 || n > 15) {
                 return false;
             }
             j.codecKind = int32(n);
             return true;
         }},
        {"--container", true,
         [](const std::string& v, H&, J& j) {
             // mp4 gives 1, mov gives 2, and anything else gives 0 and fails; RunExportJob writes
             // only a non-zero value into the video codec parameter.
             j.formatPopup = v == "mp4" ? 1 : v == "mov" ? 2 : 0;
             return j.formatPopup != 0;
         }},
        {"--frames", true,
         [](const std::string& v, H&, J& j) { return ParseInt(v, j.frames) && j.frames >= 0; }},
        {"--set", true, [](const std::string& v, H&, J& j) { return AddNameValue(v, j.fields); }},
        {"--params-id", true,
         [](const std::string& v, H&, J& j) {
             // hasParamsId records that the option was given, apart from its text.
             j.paramsId = v;
             j.hasParamsId = true;
             return !v.empty();
         }},
        {"--timecode", true,
         [](const std::string& v, H&, J& j) {
             j.timecode = v;
             return !v.empty();
         }},
        {"--alpha", false,
         [](const std::string&, H& h, J&) { return h.exportOptions.sourceAlpha = true; }},
        {"--detail", false,
         [](const std::string&, H& h, J&) { return h.exportOptions.detail = true; }},
        {"--print-summary", false,
         [](const std::string&, H&, J& j) { return j.printSummary = true; }},
        {"--row-padding", true,
         [](const std::string& v, H& h, J&) {
             return ParseCount(v, h.exportOptions.rowPadding, 0);
         }},
        {"--deliver-format", true,
         [](const std::string& v, H& h, J&) {
             return ParsePixelFormat(v, h.exportOptions.deliverFormat);
         }},
        {"--deliver-size", true,
         [](const std::string& v, H& h, J&) {
             // Split at the first 'x', with both sides at least 1: "1280x720".
             const auto x = v.find('x');
             return x != std::string::npos &&
                    ParseCount(v.substr(0, x), h.exportOptions.deliverWidth, 1) &&
                    ParseCount(v.substr(x + 1), h.exportOptions.deliverHeight, 1);
         }},
        {"--report-row-bytes", true,
         [](const std::string& v, H& h, J&) {
             int n = 0;
             // The field changes only for a valid count.
             if (!ParseCount(v, n, 1)) {
                 return false;
             }
             h.exportOptions.reportedRowBytes = n;
             return true;
         }},
        {"--repeat", true,
         [](const std::string& v, H& h, J&) { return ParseCount(v, h.exportOptions.repeat, 1); }},
        {"--refuse-frame-bounds", false,
         [](const std::string&, H& h, J&) { return h.exportOptions.refuseFrameBounds = true; }},
        {"--null-frame", true,
         [](const std::string& v, H& h, J&) {
             return ParseCount(v, h.exportOptions.nullFrameAt, 0);
         }},
        {"--pause-at-frame", true,
         [](const std::string& v, H& h, J&) {
             return ParseCount(v, h.exportOptions.pauseAtFrame, 0);
         }},
        {"--cancel-at-frame", true,
         [](const std::string& v, H& h, J&) {
             return ParseCount(v, h.exportOptions.cancelAtFrame, 0);
         }},
        {"--pause-at-progress", true,
         [](const std::string& v, H& h, J&) {
             // Progress counts start at 1, while frame indices for the frame options start at 0.
             return ParseCount(v, h.exportOptions.pauseAtProgress, 1);
         }},
        {"--cancel-at-progress", true,
         [](const std::string& v, H& h, J&) {
             return ParseCount(v, h.exportOptions.cancelAtProgress, 1);
         }},
        {"--cancel-while-paused", false,
         [](const std::string&, H& h, J&) { return h.exportOptions.cancelWhilePaused = true; }},
        {"--max-blip", true,
         [](const std::string& v, H& h, J&) {
             int n = 0;
             if (!ParseCount(v, n, 0)) {
                 return false;
             }
             h.exportOptions.maxBlip = n;
             return true;
         }},
        {"--fail-audio-read", true,
         [](const std::string& v, H& h, J&) {
             return ParseCount(v, h.exportOptions.failAudioReadAt, 1);
         }},
        {"--fail-audio-renderer", false,
         [](const std::string&, H& h, J&) { return h.exportOptions.failAudioRenderer = true; }},
    };
    return specs;
}

// Converts one of the exporter's UTF-16 summary fields to UTF-8 for printing, bounded by
// kTextChars.
std::string Summary16(const char16_t* text) {
    return Utf16ToUtf8(BoundedUtf16(text, kTextChars));
}

// Asks for the parameter summary and then the output settings, both with audio, and prints each
// result code. The fields are printed even when a call fails, showing whatever is left in the
// zero-initialised records.
void PrintSummaries(PproHost& host, std::FILE* out) {
    ParamSummaryRec summary{};
    summary.exporterID = host.ExporterID();
    summary.privateData = host.Instance();
    summary.exportAudio = 1;
    const PrResult r = host.Call(kSelGetParamSummary, &summary);
    std::fprintf(out, "summary answered %d\n", r);
    std::fprintf(out, "video summary \"%s\"\n", Summary16(summary.videoSummary).c_str());
    std::fprintf(out, "audio summary \"%s\"\n", Summary16(summary.audioSummary).c_str());
    std::fprintf(out, "bitrate summary \"%s\"\n", Summary16(summary.bitrateSummary).c_str());

    QueryOutputSettingsRec settings{};
    settings.exporterID = host.ExporterID();
    settings.privateData = host.Instance();
    settings.inExportAudio = 1;
    const PrResult q = host.Call(kSelQueryOutputSettings, &settings);
    std::fprintf(out,
                 "output settings answered %d: %dx%d frame %lld ticks aspect %d/%d field %d "
                 "audio %.1f Hz type %d channels %d bitrate %d kbps\n",
                 q, settings.outVideoWidth, settings.outVideoHeight,
                 static_cast<long long>(settings.outVideoFrameRate), settings.outVideoAspectNum,
                 settings.outVideoAspectDen, settings.outVideoFieldType,
                 settings.outAudioSampleRate, settings.outAudioSampleType,
                 settings.outAudioChannelType, settings.outBitratePerSecond);
}

// The preset the user chose: the stored record (or the identifier's), edited field by field.
bool ApplyPreset(PproHost& host, const ExportJobOptions& job, std::string& error) {
    // Starts from the button's current data, which --params-id replaces wholesale; --codec and
    // --set then edit it only when it is exactly one record in size.
    StoredParam* button = host.Params().Find(kParamCodecPrefsButton);
    if (button == nullptr) {
        error = "the exporter defined no settings button";
        return false;
    }
    std::vector<std::uint8_t> bytes = button->arb;
    if (job.hasParamsId && !DecodeParamsId(job.paramsId, bytes)) {
        error = "--params-id is not a base64 identifier";
        return false;
    }
    // Without --codec or --set the bytes are stored as they are, unstamped, so a decoded
    // identifier goes in unchanged.
    if (job.codecKind != 0 || !job.fields.empty()) {
        if (bytes.size() != tvxOS::Size) {
            error = "the settings record holds " + std::to_string(bytes.size()) +
                    " bytes, not a record the fields can be set in";
            return false;
        }
        tvxOS record;
        std::memcpy(record.data(), bytes.data(), tvxOS::Size);
        // Settings the user chose are confirmed, as the settings dialog's OK confirms them: the
        // defaults are no longer in force (unless a --set says otherwise).
        record.Set(tvxOS::SlotRecordReset, 0);
        if (job.codecKind != 0) {
            // --codec is applied before the --set fields, so a --set can override it as well as
            // the reset above.
            record.Set(tvxOS::SlotCodecKind, std::uint64_t(job.codecKind));
        }
        for (const auto& [field, value] : job.fields) {
            // The first field SetRecordField refuses stops the preset with its reason, and the
            // button keeps its old data.
            if (!SetRecordField(record, field, value, error)) {
                return false;
            }
        }
        // What the settings dialog does before a host stores a record.
        StampParamsRecord(record);
        bytes.assign(record.bytes.begin(), record.bytes.end());
    }
    button->arb = bytes;
    button->hasArb = true;
    // The button's size value is kept in step with the bytes just stored.
    button->values.arbDataSize = int32(bytes.size());
    return true;
}

} // namespace

// known tells the caller whether the name belongs to this table; false with known false leaves the
// message to the caller. i moves past a consumed value.
bool ParseExportOption(int argc, char** argv, int& i, HostOptions& host, ExportJobOptions& job,
                       bool& known, std::string& error) {
    const std::string arg = argv[i];
    known = false;
    for (const auto& spec : Specs()) {
        if (arg != spec.name) {
            continue;
        }
        known = true;
        std::string value;
        if (spec.takesValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!spec.apply(value, host, job)) {
            error = "bad value for " + arg + ": " + value;
            return false;
        }
        return true;
    }
    return false;
}

std::string ExportUsageText() {
    return "Export (the main job, run when --out is given):\n"
           "  --out PATH                the output file object's path\n"
           "  --codec N                 codec kind 1..15 (7 ProRes 422 HQ, 8 ProRes 4444, "
           "9 Hap, 1 H.264, 15 GIF)\n"
           "  --container mov|mp4       the Format parameter\n"
           "  --frames N                sequence length in frames (default 48)\n"
           "  --set FIELD=VALUE         any other setting of the record, stored as given, "
           "unchecked (repeatable): " +
           RecordFieldNames() +
           "\n"
           "  --params-id ID            the whole record as the desktop program's identifier\n"
           "  --timecode HH:MM:SS:FF    the sequence's start time code (';' before FF: drop "
           "frame)\n"
           "  --alpha                   the source carries alpha\n"
           "  --detail                  the picture carries fine grain (large encoded frames)\n"
           "  --print-summary           print the parameter summary and output settings\n"
           "Host behaviour on request:\n"
           "  --row-padding N           bytes added to every delivered row\n"
           "  --deliver-format CODE     deliver frames in this pixel format (bgra, bgrx, yuy2, "
           "yuy3, vuya, Vuya, Bgra, Yv17)\n"
           "  --deliver-size WxH        deliver frames of this size\n"
           "  --report-row-bytes N      claim these row bytes for every frame\n"
           "  --repeat N                hand every frame over once for N frames of the range\n"
           "  --refuse-frame-bounds     the host cannot tell a frame's size\n"
           "  --null-frame N            hand frame N over without a frame\n"
           "  --pause-at-frame N --cancel-at-frame N       the user pauses or cancels there\n"
           "  --pause-at-progress K --cancel-at-progress K  ... at the Kth progress update\n"
           "  --cancel-while-paused     the user cancels instead of resuming\n"
           "  --max-blip N              the audio renderers' largest block\n"
           "  --fail-audio-read K       the Kth audio read fails\n"
           "  --fail-audio-renderer     audio renderers cannot be made\n";
}

// Checks every audio renderer the export made, adding one line for each renderer not released,
// named by its id.
std::vector<std::string> ExportBalanceProblems(PproHost& host) {
    std::vector<std::string> out;
    for (const auto& r : host.ExportState().renderers) {
        if (!r.released) {
            out.push_back("audio renderer " + std::to_string(r.id) + " never released");
        }
    }
    return out;
}

int RunExportJob(PproHost& host, const JobOptions& job, std::FILE* out) {
    const ExportJobOptions& x = job.exportJob;
    SourceFacts& source = host.Options().source;
    // Parsed here rather than when the option is read, so the rate used is the source rate held
    // when the job runs.
    if (!x.timecode.empty()) {
        std::int64_t frames = 0;
        bool drop = false;
        if (!ParseTimecode(x.timecode, source.fpsNum, source.fpsDen, frames, drop)) {
            std::fprintf(stderr, "tvx-ppro-host: %s is not a time code at this frame rate\n",
                         x.timecode.c_str());
            // A bad time code returns 2 before Startup is ever called.
            return 2;
        }
        // The sequence's start time code, counted in frames of the sequence.
        source.hasTimecode = true;
        source.timecodeNum = frames;
        source.timecodeDen = 1;
        source.dropFrame = drop;
    }

    int status = 0;
    ExporterInfoRec info{};
    info.interfaceVersion = 1;
    PrResult exportResult = kResultNone;
    // A non-zero hideInUI counts as not offered, the same as a failed startup.
    if (host.Startup(info) != kResultNone || info.hideInUI != 0) {
        std::fprintf(stderr, "tvx-ppro-host: the exporter is not offered by this host\n");
        status = 1;
    } else if (host.BeginInstance() != kResultNone || host.Instance() == nullptr) {
        std::fprintf(stderr, "tvx-ppro-host: the exporter could not begin an instance\n");
        status = 1;
        // An instance that exists but answered badly is still ended.
        if (host.Instance() != nullptr) {
            host.EndInstance();
        }
    } else {
        // Defaults come first, then the preset, then PostProcessParams, so post-processing sees
        // the preset's record; the format popup and --param values are applied afterwards and
        // override both.
        host.GenerateDefaultParams();
        std::string error;
        if (!ApplyPreset(host, x, error)) {
            std::fprintf(stderr, "tvx-ppro-host: %s\n", error.c_str());
            // A preset failure sets status 2, but PostProcessParams and EndInstance still run;
            // only the summaries and the export are skipped.
            status = 2;
        }
        host.PostProcessParams();
        if (x.formatPopup != 0) {
            if (StoredParam* p = host.Params().Find(kParamVideoCodec)) {
                p->values.value.intValue = x.formatPopup;
            }
        }
        for (const auto& [identifier, value] : job.paramValues) {
            // Every --param is tried even after one fails, so each bad one is reported.
            if (!host.Params().SetFromText(identifier, value, error)) {
                std::fprintf(stderr, "tvx-ppro-host: %s\n", error.c_str());
                status = 2;
            }
        }
        if (status == 0 && x.printSummary) {
            PrintSummaries(host, out);
        }
        if (status == 0) {
            ExportRec rec{};
            rec.exporterID = host.ExporterID();
            rec.privateData = host.Instance();
            // Audio is exported only when the source has channels, so --audio 0 gives a video-only
            // export.
            rec.exportAudio = source.channelCount > 0 ? 1 : 0;
            rec.exportVideo = 1;
            rec.startTime = 0;
            // The end time is frames times FrameDuration(), so --frames 0 gives an empty range.
            rec.endTime = x.frames * host.FrameDuration();
            rec.fileObject = kOutputFileObject;
            rec.timelineID = kTimelineID;
            exportResult = host.Call(kSelExport, &rec);
            if (exportResult != kResultNone) {
                std::fprintf(stderr, "tvx-ppro-host: the export answered %d\n", exportResult);
                status = 1;
            }
        }
        host.EndInstance();
    }
    // Shutdown runs on every path that reaches here, including a failed Startup.
    host.Shutdown();
    auto problems = host.BalanceProblems();
    const auto exportProblems = ExportBalanceProblems(host);
    problems.insert(problems.end(), exportProblems.begin(), exportProblems.end());
    for (const auto& p : problems) {
        std::fprintf(stderr, "tvx-ppro-host: unbalanced: %s\n", p.c_str());
    }
    // Unbalanced resources outrank every other outcome: 3, otherwise the 0, 1 or 2 set above.
    return problems.empty() ? status : 3;
}

} // namespace tvx::pprohost
