#pragma once

// The writer stage of the stand-in's own pipelines: an ffmpeg child that reads the frames ffvantor
// encoded, a QuickTime movie through a local socket, and writes the output with the line's other
// inputs and options. Its exit status is ffvantor's when it fails; after any failure it is killed
// before it finishes the output, so a failed run never leaves a file that passes for complete. It
// finishes the output only when ffvantor ends the hand-over on purpose: neither a stop signal nor
// the end of a killed ffvantor makes it finish.

#include "ffvantor/StopSignals.h"
#include "ffvantor/SupervisedChild.h"
#include "ffvantor/pipeline/StageMovieWriter.h"
#include "ffvantor/pipeline/StopSignalWatch.h"
#include "platform/UniqueFd.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvx::ffvantor {

class WriterStage {
public:
    // `label` heads ffvantor's own error messages ("Hap Q Alpha"). Watches for stop signals from
    // now until it is gone, so that made before the line's first frame is waited for, no stop
    // finds the frames' reading or the writer stage unwatched.
    WriterStage(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                std::string label, StopSignals& signals);

    // False when the system gave no way to watch for stop signals: nothing may start then.
    bool Watching() const { return watch_.Watching(); }

    // Starts the writer stage (with `report`, the FFREPORT setting it gets, if any) and has
    // `encode` write the movie into it; ffvantor's exit status. Started once the line's first
    // frame is in, so that an input without frames starts none.
    int Run(const std::optional<std::string>& report,
            const std::function<bool(StageMovieWriter& movie, std::string& error)>& encode);

    // Where the encoded movie goes.
    int Input() const { return packetsWrite_.Get(); }
    // Writing the movie failed: the writer stage is gone or failing on its own.
    void WriterFailed() { writerFailed_ = true; }

    // An error message of ffvantor's, as every stage's run says it.
    void Say(const std::string& text) const;

private:
    // 0 when the writer stage runs, else the exit status to end with.
    int Start(const std::optional<std::string>& report);
    // After a failure: kills the writer stage before it finishes the output (unless it failed
    // itself) and says why; ffvantor's exit status.
    int Fail(const std::string& error);
    // Every frame encoded: the movie ends and the writer stage is let finish the output.
    int Conclude(StageMovieWriter& movie);
    int ExitWithWriter() const;

    const std::string& ffmpeg_;
    const std::vector<std::string>& arguments_;
    std::string label_;
    StopSignals& signals_;
    // Outlives the writer stage, so that a stop is watched for until it is reaped.
    StopSignalWatch watch_;
    UniqueFd packetsWrite_;
    SupervisedChild writer_;
    bool writerFailed_ = false;
};

// ffvantor set up for running its own stages while it lives: a closed pipe is an error, not a
// death, large frames stay in the heap, the libraries report errors only. The closed pipe's old
// action comes back at its end, for an ffmpeg the line is handed to after all.
class StagesSettings {
public:
    StagesSettings();
    ~StagesSettings();
    StagesSettings(const StagesSettings&) = delete;
    StagesSettings& operator=(const StagesSettings&) = delete;

private:
    struct sigaction previousPipeAction_ {};
};

} // namespace tvx::ffvantor
