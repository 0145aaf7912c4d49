// The encoder executable the sessions start: it takes the custom build's command lines,
// translates what stock ffmpeg lacks and replaces itself with ffmpeg, so that standard input,
// standard error and the exit status are ffmpeg's own. A line asking for metadata stock ffmpeg
// cannot write runs ffmpeg as a child instead and writes that metadata into the output after it.
// Hap Q Alpha, which stock ffmpeg cannot encode, it encodes itself and hands to an ffmpeg child
// that writes the output; so it does with the raw frames of ProRes and Hap lines, which stock
// ffmpeg reads slowly from a pipe. Their metadata follows the same way. The libraries for that
// are loaded (from ffvantor-stages.so beside this program) only for those lines.

#include "ffvantor/ArgumentTranslation.h"
#include "ffvantor/EncodingStagesModule.h"
#include "ffvantor/HostWatch.h"
#include "ffvantor/MetadataArguments.h"
#include "ffvantor/MetadataPass.h"
#include "ffvantor/Say.h"
#include "ffvantor/StopSignals.h"
#include "ffvantor/pipeline/RawEncodeChoice.h"
#include "platform/ChildLaunch.h"
#include "platform/StandardStreams.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The command-line dialect this program speaks; the probe checks this first line.
constexpr const char* kBanner = "ffvantor version 4.1-103 (Tessavox encoder, ffmpeg command "
                                "line of the 4.1-103 build)";

// "1": every line stock ffmpeg can encode goes to it as it is, raw frames included; "0": ffvantor
// encodes every line it can itself, whatever the frames' size. The way to hold the stand-in's own
// encoding against stock ffmpeg's.
constexpr const char* kStockVariable = "TVX_STOCK_FFMPEG";

std::string StockAsked() {
    const char* value = std::getenv(kStockVariable);
    return value != nullptr ? value : "";
}

std::string FfmpegPath() {
    const char* chosen = std::getenv("TVX_FFMPEG");
    return chosen && *chosen ? chosen : TVX_FFMPEG_PATH;
}

// ffvantor's own errors, as its stages write theirs.
int Fail(const std::string& error) {
    tvx::ffvantor::SayError(error);
    return 1;
}

// What follows the stand-in's own stages once they ended with `status`: a stop that came while the
// writer stage finished the output is reported now, the file being complete; else the metadata
// pass, if any.
int AfterStages(int status, const tvx::ffvantor::MetadataArguments& request,
                tvx::ffvantor::StopSignals& signals) {
    if (status != 0)
        return status;
    if (const int stop = signals.TakeStop()) {
        // The output is the line's last argument, also when no metadata named it.
        const std::string output = !request.outputPath.empty() ? request.outputPath
                                   : request.arguments.empty() ? std::string()
                                                               : request.arguments.back();
        return tvx::ffvantor::StoppedAfterOutput(stop, output, request.metadata);
    }
    if (request.metadata.Empty())
        return 0;
    return tvx::ffvantor::RunMetadataPass(request.outputPath, request.metadata, signals);
}

// The report setting the line asked for, which the stages hand to their writer stage.
std::optional<std::string> ReportSetting(const tvx::ffvantor::Translation& translation) {
    return translation.hasReport ? std::optional(translation.reportSetting) : std::nullopt;
}

// A line through the stand-in's own stages (`run`), then the metadata pass over their output.
template <typename Run> int RunStages(const tvx::ffvantor::MetadataArguments& request, Run run) {
    // Taken over before the stages start a thread: every thread inherits the blocked signals.
    tvx::ffvantor::StopSignals signals;
    const int status = run(signals);
    return AfterStages(status, request, signals);
}

// A raw-frame line through the stand-in's own stages, then the metadata pass over their output;
// when the input ended before a whole frame, the bytes that came, for stock ffmpeg to answer.
tvx::ffvantor::RawEncodeOutcome RunRawStages(const tvx::ffvantor::EncodingStages& stages,
                                             const std::string& ffmpeg,
                                             const tvx::ffvantor::RawEncodeLines& lines,
                                             const tvx::ffvantor::Translation& translation,
                                             const tvx::ffvantor::MetadataArguments& request) {
    tvx::ffvantor::StopSignals signals;
    tvx::ffvantor::RawEncodeOutcome outcome =
        stages.runRawEncode(ffmpeg, lines, ReportSetting(translation), signals);
    if (!outcome.handedBack) {
        outcome.status = AfterStages(outcome.status, request, signals);
        return outcome;
    }
    if (const int stop = signals.TakeStop()) {
        // Nothing was started or written, and nothing will be.
        tvx::ffvantor::Say("ffvantor: stopped by signal " + std::to_string(stop) + ".");
        tvx::ffvantor::EndBySignal(stop);
    }
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    // Users and scripts may start it with a standard stream closed: the descriptors it opens
    // (a stop watch's counter, the output file, ffmpeg's) must never become one.
    if (!tvx::HoldStandardStreams()) {
        const int error = errno;
        return Fail("cannot open /dev/null for a closed standard stream: " +
                    tvx::SystemErrorText(error));
    }
    const std::string ffmpeg = FfmpegPath();
    if (argc < 2) {
        // Like ffmpeg without arguments: the banner on standard error and a failed exit.
        std::fprintf(stderr,
                     "%s\n  runs ffmpeg: %s\nUsage: ffvantor [options] [[infile options] -i "
                     "infile]... {[outfile options] outfile}...\n",
                     kBanner, ffmpeg.c_str());
        return 1;
    }
    tvx::ffvantor::EndWithTheHost();
    const tvx::ffvantor::MetadataArguments request =
        tvx::ffvantor::ReadMetadataArguments(std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& warning : request.warnings)
        tvx::ffvantor::Say(warning);
    if (!request.error.empty()) {
        tvx::ffvantor::Say(request.error);
        return 1;
    }
    const tvx::ffvantor::Translation translation =
        tvx::ffvantor::TranslateArguments(request.arguments);
    for (const std::string& warning : translation.warnings)
        tvx::ffvantor::Say(warning);
    if (!translation.refusal.empty()) {
        tvx::ffvantor::Say(translation.refusal);
        return 1;
    }
    tvx::ffvantor::EncodingStagesModule module;
    std::string error;
    if (translation.hapQAlpha) {
        const tvx::ffvantor::EncodingStages* stages = module.Load(error);
        if (stages == nullptr)
            return Fail(error);
        return RunStages(request, [&](tvx::ffvantor::StopSignals& signals) {
            return stages->runHapQAlpha(ffmpeg, translation.arguments, ReportSetting(translation),
                                        signals);
        });
    }
    tvx::ffvantor::RawEncodeLines rawLines;
    const tvx::ffvantor::RawEncodeChoice choice = tvx::ffvantor::ChooseRawEncode(
        translation.arguments, StockAsked() == "0", tvx::ffvantor::ProcessorsAtHand(), rawLines);
    const std::string notWholeBlocks = "Hap frames of " + rawLines.frames.videoSize +
                                       " are not whole 4x4 texture blocks, which only ffvantor's "
                                       "own encoding pads, and ";
    if (choice.onlyHere && !choice.unlikeStock.empty())
        return Fail(notWholeBlocks + choice.unlikeStock);
    // What ffvantor's own encoding read of the frames before it handed the line back, for ffmpeg.
    tvx::UniqueFd input;
    if (choice.worth && (StockAsked() != "1" || choice.onlyHere)) {
        const tvx::ffvantor::EncodingStages* stages = module.Load(error);
        if (stages == nullptr)
            return Fail(error);
        if (!stages->encoderTakes(rawLines)) {
            if (choice.onlyHere)
                return Fail(notWholeBlocks + "it cannot take this line's pixel format or encoder "
                                             "options");
        } else {
            const tvx::ffvantor::RawEncodeOutcome end =
                RunRawStages(*stages, ffmpeg, rawLines, translation, request);
            if (!end.handedBack)
                return end.status;
            // No whole frame came. Stock ffmpeg's answer to the same input (an empty movie, or a
            // decoding error for a piece of a frame) is the line's, but where stock ffmpeg cannot
            // encode frames of this size at all.
            if (choice.onlyHere)
                return Fail(rawLines.encoder + ": no frames came in");
            if (!tvx::MakeBytesInput(*end.handedBack, input)) {
                const int keepError = errno;
                return Fail("cannot keep the frames' input for ffmpeg: " +
                            tvx::SystemErrorText(keepError));
            }
        }
    }
    if (translation.hasReport && setenv("FFREPORT", translation.reportSetting.c_str(), 1) != 0)
        return Fail("cannot set FFREPORT: " + tvx::SystemErrorText(errno));
    std::vector<std::string> command{ffmpeg};
    command.insert(command.end(), translation.arguments.begin(), translation.arguments.end());
    if (!request.metadata.Empty()) {
        tvx::ffvantor::StopSignals signals;
        return tvx::ffvantor::RunWithMetadataPass(command, request.outputPath, request.metadata,
                                                  signals, input.Get());
    }
    const int execError = tvx::ReplaceProcess(command, input.Get());
    tvx::ffvantor::SayError("cannot run " + ffmpeg + ": " + tvx::SystemErrorText(execError));
    return 127;
}
