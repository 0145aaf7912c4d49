/*
 * Wraps the host memory suite's lock and free calls in two holders. HandleLock pairs each
 * successful LockMemHandle with one UnlockMemHandle. OwnedHandle adds freeing by keeping a
 * HandleLock on its own handle. ReadText chains the size query, the lock and the UTF-16 conversion
 * in ReadUtf16Handle.
 */
#include "aftereffects/HostHandles.h"

#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"

#include <utility>

ae::Err HandleLock::Lock() {
    // Locking twice is a no-op, so one HandleLock holds at most one lock on its handle.
    if (locked_) {
        return ae::kErrNone;
    }
    void* pointer = nullptr;
    const ae::Err err = memory_->LockMemHandle(handle_, &pointer);
    if (err != ae::kErrNone) {
        return err;
    }
    if (pointer == nullptr) {
        // Locked without memory: undo it and call it a failure of the host.
        memory_->UnlockMemHandle(handle_);
        return ae::kErrGeneric;
    }
    pointer_ = pointer;
    locked_ = true;
    return ae::kErrNone;
}

ae::Err HandleLock::Unlock() {
    if (!locked_) {
        return ae::kErrNone;
    }
    // State is cleared before the host call, so a failed unlock still counts as undone and the
    // destructor does not try it again.
    locked_ = false;
    pointer_ = nullptr;
    return memory_->UnlockMemHandle(handle_);
}

ae::MemHandle* OwnedHandle::Out() {
    Free();
    return &handle_;
}

ae::Err OwnedHandle::Lock() {
    if (!lock_.IsLocked()) {
        lock_.Attach(handle_);
    }
    return lock_.Lock();
}

ae::Err OwnedHandle::ReadText(wxString& text) {
    ae::uint32 size = 0;
    if (const ae::Err err = memory_->GetMemHandleSize(handle_, &size)) {
        return err;
    }
    if (const ae::Err err = Lock()) {
        return err;
    }
    // The byte size becomes UTF-16 units and an odd last byte is dropped: 7 bytes give 3 units.
    text = ReadUtf16Handle(static_cast<const char16_t*>(Pointer()), size / sizeof(char16_t));
    return ae::kErrNone;
}

ae::Err OwnedHandle::Free() {
    if (handle_ == nullptr) {
        return ae::kErrNone;
    }
    const ae::Err unlocked = lock_.Unlock();
    // std::exchange nulls the member before the free, so a second Free returns 0 at once.
    const ae::Err freed = memory_->FreeMemHandle(std::exchange(handle_, nullptr));
    return unlocked != ae::kErrNone ? unlocked : freed;
}

ae::MemHandle OwnedHandle::Release() {
    lock_.Unlock();
    return std::exchange(handle_, nullptr);
}

wxString ReadUtf16Handle(const char16_t* text, std::size_t units) {
    if (text == nullptr || units == 0) {
        return wxString();
    }
    return wxString::FromUTF8(tvx::Utf16ToUtf8(tvx::BoundedUtf16(text, units)));
}
