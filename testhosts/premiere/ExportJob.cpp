/*
 * Runs one export of the synthetic sequence through the exporter and turns the outcome into a
 * process status. RunExportJob puts the start time code into the source facts, starts the exporter
 * and begins an instance. It then builds the default parameters, overlays the preset with
 * ApplyPreset, post-processes them, and applies the format popup and the text parameter overrides.
 * Only when none of these failed does it print the summaries, if asked, and call the export over
 * frames [0, frames). It always ends the instance it began and shuts down, then adds the host's
 * balance problems to those from ExportBalanceProblems; any problem overrides the status with 3.
 */
#include "testhosts/premiere/ExportJob.h"

#include "core/model/ParamsId.h"
#include "core/model/tvxOS.h"
#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "hostapi/premiere/PixelFormats.h"
#include "testhosts/common/RecordFields.h"
#include "testhosts/common/Timecode.h"
#include "testhosts/premiere/PproHostCommandLine.h"

#include <cstring>

namespace tvx::pprohost {

using namespace ppro;
using testhost::SetRecordField;

namespace {

std::string Summary16(const char16_t* text) {
    // The text is bounded to kTextChars units before it is converted.
    return Utf16ToUtf8(BoundedUtf16(text, kTextChars));
}

void PrintSummaries(PproHost& host, std::FILE* out) {
    // Both records start zeroed and are printed whatever the exporter answered, so a refused call
    // shows zeros. Both calls ask about audio even when the source has no channels.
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
    // The stored settings record is used unless a params id replaces it. Edits require a record of
    // exactly tvxOS::Size bytes, while a params id with no edits is stored as decoded. Any failure
    // returns before the button is written, so the button keeps its previous bytes.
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
            record.Set(tvxOS::SlotCodecKind, std::uint64_t(job.codecKind));
        }
        // Fields are set in the order given, so a later --set of the same field wins, and a --set
        // can undo the reset cleared above. The first bad field stops the run with its error.
        for (const auto& [field, value] : job.fields) {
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
    // The declared size is kept equal to the bytes just stored.
    button->values.arbDataSize = int32(bytes.size());
    return true;
}

} // namespace

std::vector<std::string> ExportBalanceProblems(PproHost& host) {
    std::vector<std::string> out;
    // Released records stay in the list and are skipped here, giving one message per renderer
    // still open.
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
    // A bad time code returns 2 before Startup, so no Shutdown and no balance check follow.
    if (!x.timecode.empty()) {
        std::int64_t frames = 0;
        bool drop = false;
        if (!testhost::ParseTimecode(x.timecode, source.fpsNum, source.fpsDen, frames, drop)) {
            std::fprintf(stderr, "tvx-ppro-host: %s is not a time code at this frame rate\n",
                         x.timecode.c_str());
            return 2;
        }
        // The sequence's start time code, counted in frames of the sequence.
        source.hasTimecode = true;
        // A denominator of 1 makes the time code a whole count of frames.
        source.timecodeNum = frames;
        source.timecodeDen = 1;
        source.dropFrame = drop;
    }

    // 1 means the exporter or host failed, 2 means the user's input was bad, and 3 (unbalanced)
    // overrides both.
    int status = 0;
    ExporterInfoRec info{};
    info.interfaceVersion = 1;
    PrResult exportResult = kResultNone;
    if (host.Startup(info) != kResultNone || info.hideInUI != 0) {
        std::fprintf(stderr, "tvx-ppro-host: the exporter is not offered by this host\n");
        status = 1;
    } else if (host.BeginInstance() != kResultNone || host.Instance() == nullptr) {
        std::fprintf(stderr, "tvx-ppro-host: the exporter could not begin an instance\n");
        status = 1;
        if (host.Instance() != nullptr) {
            // If an instance exists even though beginning it failed, it is ended so that it is not
            // left open.
            host.EndInstance();
        }
    } else {
        host.GenerateDefaultParams();
        std::string error;
        // A preset or --param error sets status 2 without stopping, so every bad value gets
        // reported, but it skips the summaries and the export.
        if (!ApplyPreset(host, x, error)) {
            std::fprintf(stderr, "tvx-ppro-host: %s\n", error.c_str());
            status = 2;
        }
        host.PostProcessParams();
        // This is applied after post-processing, so it overrides whatever post-processing left. It
        // is ignored when the exporter has no such parameter.
        if (x.formatPopup != 0) {
            if (StoredParam* p = host.Params().Find(kParamVideoCodec)) {
                p->values.value.intValue = x.formatPopup;
            }
        }
        for (const auto& [identifier, value] : job.paramValues) {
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
            // A source with no audio channels exports video only.
            rec.exportAudio = source.channelCount > 0 ? 1 : 0;
            rec.exportVideo = 1;
            rec.startTime = 0;
            // For example, 48 frames ends the range at 48 frame durations.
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
    // Shutdown follows every startup attempt, including one where the exporter was hidden or did
    // not start.
    host.Shutdown();
    auto problems = host.BalanceProblems();
    const auto exportProblems = ExportBalanceProblems(host);
    problems.insert(problems.end(), exportProblems.begin(), exportProblems.end());
    for (const auto& p : problems) {
        std::fprintf(stderr, "tvx-ppro-host: unbalanced: %s\n", p.c_str());
    }
    return problems.empty() ? status : 3;
}

} // namespace tvx::pprohost
