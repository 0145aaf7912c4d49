#pragma once

// A hidden child process with its standard input and standard error piped to us and its
// standard output going nowhere. Failing calls leave errno set, so that callers can describe
// them with the system's own words.

#include "platform/UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx {

class ChildProcess {
public:
    // Which step of Start failed.
    enum class StartStep { None, InputPipe, ErrorPipe, Spawn };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running here was not ended properly: it is killed and reaped so that
    // nothing outlives its owner.
    ~ChildProcess();

    // Starts argv[0] (a path, never looked up on PATH) with argv, in a process group of its
    // own. On failure nothing stays open and failedStep with errno tell why.
    bool Start(const std::vector<std::string>& argv, StartStep& failedStep);

    // Writes all of count bytes to the child's standard input, as one blocking write would.
    // Never raises SIGPIPE: a child that is gone gives EPIPE. Fails with ETIMEDOUT when the
    // child takes nothing for stallLimit. written tells how much went out.
    bool WriteAll(const void* data, size_t count, size_t& written,
                  std::chrono::milliseconds stallLimit);
    // As WriteAll, but the pipe may take references to the caller's pages instead of copies
    // (vmsplice): the child reads them in place, so they must stay unchanged until it has read
    // them (see InputCapacity). Falls back to copying where the system cannot lend.
    bool LendAll(const void* data, size_t count, size_t& written,
                 std::chrono::milliseconds stallLimit);
    // The most bytes the input pipe holds, 0 when unknown. Copied bytes take a pipe page each
    // at most and lent pages are never filled up by later writes, so bytes copied after lent ones
    // can only all fit once the child has read every lent byte: after WriteAll calls of at least
    // this many bytes, nothing lent earlier is still referenced. (The child must read its input,
    // as encoders do, not splice it onward.)
    size_t InputCapacity() const;
    // Closes our end of the child's standard input; false with errno set when close failed.
    bool CloseInput();
    bool InputOpen() const { return input.IsOpen(); }

    // Reads the child's standard error: the byte count, 0 at its end, -1 with errno on failure.
    ptrdiff_t ReadError(void* buffer, size_t size);
    // As ReadError, but waits at most `wait` for something to read: -1 with errno EAGAIN when
    // nothing came, so that a reader can give up on an output that never ends.
    ptrdiff_t ReadError(void* buffer, size_t size, std::chrono::milliseconds wait);
    bool CloseError();
    bool ErrorOpen() const { return error.IsOpen(); }
    // Whether nothing holds the child's standard error open for writing any more (the child and
    // whatever it started are gone, or our end is closed): a reader then reaches its end without
    // waiting. Safe to ask while another thread reads or closes our end.
    bool ErrorWritersGone() const;

    pid_t Pid() const { return pid; }
    bool Running() const { return pid > 0 && !reaped; }
    // Waits for the child to exit and reaps it. With a bound, gives up after it and returns
    // false (the child still runs); without one, waits as long as the child works.
    bool Wait(std::optional<std::chrono::milliseconds> bound = std::nullopt);
    // Kills the child's whole process group and reaps the child.
    void KillAndReap();
    // Kills what is left of the child's process group once the child itself is gone: processes
    // it started may outlive it and keep its standard error open.
    void KillGroup();
    // Processor time used so far by the child and every process still in its process group
    // (what it started to do its work); empty once the child is reaped or when the system cannot
    // tell.
    std::optional<std::chrono::nanoseconds> GroupCpuTime() const;
    // Exit code once reaped; 128 + signal number when a signal ended the child.
    std::optional<int> ExitCode() const;
    bool KilledBySignal() const;

private:
    bool Reap(bool block);
    bool Send(const void* data, size_t count, size_t& written, std::chrono::milliseconds stallLimit,
              bool lend);

    UniqueFd input;
    UniqueFd error;
    // Our end of the standard error is closed by the thread that reads it while another may ask
    // whether its writers are gone.
    mutable std::mutex errorCloseMutex;
    pid_t pid = -1;
    bool reaped = false;
    int status = 0;
};

} // namespace tvx
