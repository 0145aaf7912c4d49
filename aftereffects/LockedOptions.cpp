/*
 * Fetches the options handle, records its size, then locks it, so Session() can refuse handles too
 * short to hold the session address.
 */
#include "aftereffects/LockedOptions.h"

ae::Err LockedOptions::Open(const ae::IOOutSuite& io, ae::OutSpec spec) {
    ae::MemHandle handle = nullptr;
    if (const ae::Err err = io.GetOutSpecOptionsHandle(spec, &handle)) {
        return err;
    }
    return handle != nullptr ? Open(handle) : ae::kErrNone;
}

ae::Err LockedOptions::Open(ae::MemHandle handle) {
    // The handle is attached before the size call, so Handle() names it even when that call fails.
    lock_.Attach(handle);
    // The size first: nothing is read past the host's block.
    if (const ae::Err err = memory_.GetMemHandleSize(handle, &size_)) {
        return err;
    }
    return lock_.Lock();
}

ModuleSession* LockedOptions::Session() const {
    if (!lock_.IsLocked() || size_ < module_sessions::kOptionsHandleSize) {
        return nullptr;
    }
    return module_sessions::Find(Handle(), Bytes());
}
