#include "ffvantor/pipeline/StopSignalWatch.h"

#include "ffvantor/Say.h"
#include "ffvantor/SupervisedChild.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tvx::ffvantor {

StopSignalWatch::StopSignalWatch(StopSignals& signals) : wake_(eventfd(0, EFD_CLOEXEC)) {
    if (wake_.IsOpen())
        thread_ = std::thread([this, &signals] { Watch(signals); });
}

StopSignalWatch::~StopSignalWatch() {
    if (!thread_.joinable())
        return;
    // An event counter's write only fails when it would overflow, which one write cannot do.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_.Get(), &one, sizeof one);
    thread_.join();
}

void StopSignalWatch::Watch(StopSignals& signals) {
    const int signal = signals.WaitForStop(wake_.Get());
    if (signal == 0)
        return;
    const ChildrenStopped stopped = StopRunningChildren();
    if (stopped.finishing) {
        // Every frame is in and the writer stage finishes the output: the stop waits for it and
        // is left to the main thread, which says what then stays undone. Sent to the process,
        // where every thread blocks it, so that it waits for whoever looks next.
        kill(getpid(), signal);
        return;
    }
    const std::string stoppedBy = "ffvantor: stopped by signal " + std::to_string(signal);
    if (stopped.killed > 0)
        Say(stoppedBy + "; the writer stage was killed before it finished the output.");
    else
        Say(stoppedBy + ".");
    EndBySignal(signal);
}

} // namespace tvx::ffvantor
