/*
 * Runs ffmpeg under supervision, then writes the requested box metadata into its finished output,
 * turning stop signals into messages and exit codes of 128 plus the signal. RunWithMetadataPass
 * records the output's size and modification time before ffmpeg starts, so that after a stop it
 * can tell whether ffmpeg wrote a new, whole movie. RunMetadataPass checks for a pending stop
 * before the rewrite and passes a callback that checks again during it, keeping the signal for the
 * message.
 */
#include "ffvantor/MetadataPass.h"

#include "ffvantor/Say.h"
#include "ffvantor/SupervisedChild.h"
#include "ffvantor/boxes/MovieRewrite.h"

#include <filesystem>
#include <system_error>

namespace tvx::ffvantor {
namespace {

// "the VR video metadata and the alpha tag", for messages.
std::string WhatIsWritten(const OutputMetadata& metadata) {
    std::vector<std::string> parts;
    if (metadata.video)
        parts.push_back("the VR video metadata");
    if (metadata.audio)
        parts.push_back("the spatial audio metadata");
    if (metadata.alphaTag)
        parts.push_back("the alpha tag");
    std::string text;
    // Example: three parts give "a, b and c"; two give "a and b"; one gives just "a".
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

// What is at the output's path, to tell whether ffmpeg wrote there.
struct OutputState {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};

    bool operator==(const OutputState&) const = default;
};

// Any filesystem error leaves exists false with zero size, so a missing file and an unreadable one
// compare equal.
OutputState OutputStateOf(const std::string& path) {
    OutputState state;
    std::error_code error;
    state.size = std::filesystem::file_size(path, error);
    if (error)
        return state;
    state.modified = std::filesystem::last_write_time(path, error);
    state.exists = !error;
    return state;
}

int StoppedBefore(int signal, const std::string& outputPath, const OutputMetadata& metadata) {
    Say("ffvantor: stopped by signal " + std::to_string(signal) + " before " +
        WhatIsWritten(metadata) + " went into '" + outputPath +
        "'; the file stays as it was encoded.");
    // 128 plus the signal is the shell's convention for a process ended by that signal.
    return 128 + signal;
}

} // namespace

int StoppedAfterOutput(int signal, const std::string& outputPath, const OutputMetadata& metadata) {
    std::string text = "ffvantor: stopped by signal " + std::to_string(signal) +
                       " after the writer stage had finished the output; '" + outputPath +
                       "' is complete";
    if (!metadata.Empty())
        text += ", but " + WhatIsWritten(metadata) + " did not go into it";
    Say(text + ".");
    return 128 + signal;
}

int RunMetadataPass(const std::string& outputPath, const OutputMetadata& metadata,
                    StopSignals& signals) {
    int stopSignal = signals.TakeStop();
    if (stopSignal != 0)
        return StoppedBefore(stopSignal, outputPath, metadata);
    // The callback stores the signal it took, so the Stopped case below can name it.
    const boxes::RewriteResult result = boxes::WriteOutputMetadata(outputPath, metadata, [&] {
        stopSignal = signals.TakeStop();
        return stopSignal != 0;
    });
    for (const std::string& warning : result.warnings)
        SayWarning(warning + " ('" + outputPath + "').");
    switch (result.outcome) {
    case boxes::RewriteOutcome::Written:
        return 0;
    case boxes::RewriteOutcome::Stopped:
        return StoppedBefore(stopSignal, outputPath, metadata);
    case boxes::RewriteOutcome::Failed:
        break;
    }
    SayError("cannot write " + WhatIsWritten(metadata) + " into '" + outputPath +
             "': " + result.error + ". The file stays as it was encoded.");
    return 1;
}

int RunWithMetadataPass(const std::vector<std::string>& command, const std::string& outputPath,
                        const OutputMetadata& metadata, StopSignals& signals, int input) {
    const OutputState before = OutputStateOf(outputPath);
    const SupervisedRun run = RunSupervised(command, signals, input);
    if (run.stopSignal != 0) {
        // Killed while it still ran, ffmpeg left no finished file, unless the stop fell between
        // its last write and its end: a file it wrote since it started that holds a whole movie.
        const bool finished = !run.killed || (OutputStateOf(outputPath) != before &&
                                              boxes::HoldsFinishedMovie(outputPath));
        if (!finished) {
            Say("ffvantor: stopped by signal " + std::to_string(run.stopSignal) +
                "; ffmpeg was killed before it finished the output.");
            EndBySignal(run.stopSignal);
        }
        // Ended by itself: a failure stays its own; a finished file stays as it was encoded.
        if (run.killed || run.exitCode == 0)
            return StoppedBefore(run.stopSignal, outputPath, metadata);
    }
    // A failed encode skips the metadata pass and passes ffmpeg's code on unchanged.
    if (run.exitCode != 0)
        return run.exitCode;
    return RunMetadataPass(outputPath, metadata, signals);
}

} // namespace tvx::ffvantor
