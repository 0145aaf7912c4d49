#pragma once
// Memory handles of the host, held the way a callback holds them: a lock is undone and a handle
// the callback owns is freed on every way out, so a failing step leaves nothing behind.

#include "hostapi/aftereffects/AeSuites.h"

#include <cstddef>
#include <wx/string.h>

// A lock on a handle the callback does not own (the output spec's options).
class HandleLock {
public:
    HandleLock(const ae::MemorySuite* memory, ae::MemHandle handle)
        : memory_(memory), handle_(handle) {}
    ~HandleLock() { Unlock(); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    ae::Err Lock();
    // Undoes the lock; 0 when it held none.
    ae::Err Unlock();
    bool IsLocked() const { return locked_; }
    // Points the lock at another handle; any lock held is undone first.
    void Attach(ae::MemHandle handle) {
        Unlock();
        handle_ = handle;
    }
    void* Pointer() const { return pointer_; }
    unsigned char* Bytes() const { return static_cast<unsigned char*>(pointer_); }
    ae::MemHandle Handle() const { return handle_; }

private:
    const ae::MemorySuite* memory_;
    ae::MemHandle handle_;
    void* pointer_ = nullptr;
    bool locked_ = false;
};

// A handle the callback owns: allocated by it, or handed to it by the host. Freed at the end
// unless it was handed on (Release).
class OwnedHandle {
public:
    explicit OwnedHandle(const ae::MemorySuite* memory) : memory_(memory), lock_(memory, nullptr) {}
    ~OwnedHandle() { Free(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    // For the suite call that fills it; a handle held before is freed first.
    ae::MemHandle* Out();
    ae::MemHandle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    ae::Err Lock();
    ae::Err Unlock() { return lock_.Unlock(); }
    void* Pointer() const { return lock_.Pointer(); }
    unsigned char* Bytes() const { return lock_.Bytes(); }
    // Locks the handle and reads its UTF-16 text (ReadUtf16Handle) within the size the host
    // gives: 0, or the failing call's error.
    ae::Err ReadText(wxString& text);
    // Unlocks and frees now; 0 when there was nothing to free.
    ae::Err Free();
    // Hands the handle on (to the host or another owner): unlocked, not freed.
    ae::MemHandle Release();

private:
    const ae::MemorySuite* memory_;
    ae::MemHandle handle_ = nullptr;
    HandleLock lock_;
};

// The UTF-16 text of a locked host handle up to its terminating 0, never past `units`, as
// exact UTF-8 (surrogate pairs joined); empty for an empty or missing text.
wxString ReadUtf16Handle(const char16_t* text, std::size_t units);
