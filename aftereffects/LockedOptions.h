#pragma once
// An output module's options handle, read and locked for one callback: the handle the output spec
// holds (or one the host hands in), its size, its bytes, and the ExportSession it owns, if any.

#include "aftereffects/HostHandles.h"
#include "aftereffects/ModuleSessions.h"

class LockedOptions {
public:
    explicit LockedOptions(const ae::MemorySuite& memory)
        : memory_(memory), lock_(&memory, nullptr) {}

    // The output spec's options. 0 also when the spec holds none (then Handle() is null);
    // otherwise the failing host call's error.
    ae::Err Open(const ae::IOOutSuite& io, ae::OutSpec spec);
    // A handle the host hands in.
    ae::Err Open(ae::MemHandle handle);

    ae::MemHandle Handle() const { return lock_.Handle(); }
    ae::uint32 Size() const { return size_; }
    std::uint8_t* Bytes() const { return lock_.Bytes(); }
    // The ExportSession this very handle owns; null for a byte copy, a foreign or short handle.
    ModuleSession* Session() const;
    ae::Err Unlock() { return lock_.Unlock(); }

private:
    const ae::MemorySuite& memory_;
    HandleLock lock_;
    ae::uint32 size_ = 0;
};
