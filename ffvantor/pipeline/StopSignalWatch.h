#pragma once

// Watches for ffvantor's stop signals on a thread of its own while a pipeline of the stand-in's
// own stages runs: the writer stage of the Hap Q Alpha and of the raw-frame pipeline keeps one from
// before the line's first frame is read until it is done. The first stop kills every running stage
// before it can finish the output (a stopped run never leaves a file that passes for complete) and
// ends ffvantor by that signal. The stages' own threads may be busy or blocked on a pipe; the stop
// does not wait for them. Once the writer stage has been let finish (every frame handed over), a
// stop kills nothing: it stays for the main thread, which reports it once the writer stage is done.

#include "ffvantor/StopSignals.h"
#include "platform/UniqueFd.h"

#include <thread>

namespace tvx::ffvantor {

class StopSignalWatch {
public:
    // Watches from now on, unless the system gave no descriptor to wake the watch with.
    explicit StopSignalWatch(StopSignals& signals);
    // Stops watching: a stop that comes later stays for whoever looks next (the metadata pass).
    // A stop already being carried out ends ffvantor here.
    ~StopSignalWatch();

    bool Watching() const { return thread_.joinable(); }
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

private:
    void Watch(StopSignals& signals);

    UniqueFd wake_;
    std::thread thread_;
};

} // namespace tvx::ffvantor
