// The options handle's life (created with or without old options, flattened, disposed), what
// describes it to the host, and the callbacks that only answer.

#include "aftereffects/CallbackOptions.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/HostHandles.h"
#include "aftereffects/LockedOptions.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/OptionsRecord.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/util/CopyToCharBuffer.h"

#include <algorithm>
#include <cstring>

using module_sessions::kOptionsHandleSize;

namespace {

constexpr const char* kProductName = "Tessavox";

// Frees the pixel buffer a render left behind (a render that never ended), then the session.
void DeleteSessionOf(const ae::MemorySuite& memory, const LockedOptions& options) {
    // The frame buffer is taken out of the session and freed as a host handle before the session
    // itself is deleted.
    if (ModuleSession* session = options.Session()) {
        if (void* buffer = std::exchange(session->exportSession->frameBuffer, nullptr)) {
            memory.FreeMemHandle(static_cast<ae::MemHandle>(buffer));
        }
        module_sessions::Delete(*session, options.Bytes());
    } else if (options.Size() >= kOptionsHandleSize) {
        // A handle that names no session of its own, such as a byte copy, has its address zeroed
        // when it is large enough to hold one.
        module_sessions::WriteSessionPointer(options.Bytes(), nullptr);
    }
}

// The previous options that SetOutSpecOptionsHandle hands back: the ExportSession they own goes
// before the handle does.
ae::Err FreePreviousOptions(const ae::MemorySuite& memory, ae::MemHandle previous) {
    LockedOptions options(memory);
    // When the handle cannot be opened, its session is left alone but the handle is still freed.
    // Only FreeMemHandle's error is returned.
    if (options.Open(previous) == ae::kErrNone) {
        DeleteSessionOf(memory, options);
    }
    options.Unlock();
    return memory.FreeMemHandle(previous);
}

// Through the host's strcpy, never more than the field holds.
void CopyToHostField(const ae::AnsiSuite& ansi, char* field, std::size_t size, const char* text) {
    char bounded[256];
    // room is the smaller of the field and the 256-byte buffer, so CopyToCharBuffer is never given
    // more room than either holds.
    const std::size_t room = std::min(size, sizeof bounded);
    CopyToCharBuffer(wxString::FromUTF8(text), bounded, room);
    ansi.Strcpy(field, bounded);
}

} // namespace

ae::Err TVXAE_InitOutputSpec(const ae::BasicData* basic, ae::OutSpec spec,
                             ae::uint8* userInteracted, int moduleIndex, ae::int32 modulePluginId) {
    AeHostSuites suites(basic ? basic->basicSuite : nullptr);
    const ae::IOOutSuite* io = suites.Get<ae::IOOutSuite>();
    const ae::MemorySuite* memory = suites.Get<ae::MemorySuite>();
    if (io == nullptr || memory == nullptr) {
        return ae::kErrMissingSuite;
    }

    // The handle is null for a module that has never had options, and then the record starts from
    // defaults.
    ae::MemHandle old = nullptr;
    if (const ae::Err err = io->GetOutSpecOptionsHandle(spec, &old)) {
        return err;
    }
    // The handle is owned, so every early return below frees it.
    OwnedHandle created(memory);
    if (const ae::Err err =
            memory->NewMemHandle(modulePluginId, "InitOutputSpec options", kOptionsHandleSize,
                                 ae::kMemFlagClear, created.Out())) {
        return err;
    }
    if (const ae::Err err = created.Lock()) {
        return err;
    }

    tvxOS record;
    if (old != nullptr) {
        ae::uint32 oldSize = 0;
        ae::uint32 newSize = 0;
        if (const ae::Err err = memory->GetMemHandleSize(old, &oldSize)) {
            return err;
        }
        if (const ae::Err err = memory->GetMemHandleSize(created.Get(), &newSize)) {
            return err;
        }
        // The old handle is resized to the new size before it is locked. oldSize keeps the earlier
        // size for the record below.
        if (oldSize != newSize) {
            if (const ae::Err err = memory->ResizeMemHandle("Old Handle Resize", newSize, old)) {
                return err;
            }
        }
        // oldLock's destructor unlocks the old handle on the early returns that follow.
        HandleLock oldLock(memory, old);
        if (const ae::Err err = oldLock.Lock()) {
            return err;
        }
        // The stored record is what came before the trailing pointer; shorter old options
        // hold no record at all.
        const std::size_t storedSize = oldSize > 8 ? oldSize - 8 : 0;
        std::size_t loadedSize = 0;
        // storedSize drops the 8-byte trailing pointer: 272 bytes give 264, 200 give 192, and 8 or
        // fewer give 0. At most tvxOS::Size bytes are read.
        LoadParamsRecord(oldLock.Bytes(), std::min<std::size_t>(storedSize, tvxOS::Size), record,
                         loadedSize);
        if (const ae::Err err = oldLock.Unlock()) {
            return err;
        }
    } else {
        tvxOS_SetDefaults(record);
    }
    // This is set on both paths, from old options or from defaults.
    if (userInteracted != nullptr) {
        *userInteracted = 1;
    }
    // The stamped record goes into the handle's leading bytes, and Create then writes the session
    // address after it, at offset 264.
    StampModuleRecord(record, moduleIndex);
    StoreRecord(record, created.Bytes());

    ModuleSession& session = module_sessions::Create(created.Get(), created.Bytes());
    // The session's info is derived from the stamped record, not from the old bytes.
    ReadRecordIntoInfo(record, *session.exportSession->info);

    if (const ae::Err err = created.Unlock()) {
        // The session is deleted without bytes because the lock is gone. The OwnedHandle then
        // frees the handle.
        module_sessions::Delete(session, nullptr);
        return err;
    }
    ae::MemHandle previous = nullptr;
    if (const ae::Err err = io->SetOutSpecOptionsHandle(spec, created.Get(), &previous)) {
        module_sessions::Delete(session, nullptr);
        return err;
    }
    // The host now holds the handle, and Release keeps the destructor from freeing it.
    created.Release();
    // When the host hands back the new handle itself, it must not be freed. Any other previous
    // handle is freed with its session, and that free's result becomes the callback's result.
    if (previous != nullptr && previous != session.owner) {
        return FreePreviousOptions(*memory, previous);
    }
    return ae::kErrNone;
}

ae::Err TVXAE_GetFlatOutputOptions(const ae::BasicData* basic, ae::OutSpec spec,
                                   ae::MemHandle* flatOptions, ae::int32 modulePluginId) {
    CallbackOptions opened(basic);
    // A null flatOptions is refused with kErrStruct only when the suites could be had.
    if (opened.HasSuites() && flatOptions == nullptr) {
        return ae::kErrStruct;
    }
    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        return *stop;
    }
    LockedOptions& options = opened.Options();
    const ae::MemorySuite* memory = &opened.Memory();
    OwnedHandle flat(memory);
    if (const ae::Err err = memory->NewMemHandle(
            modulePluginId, "flat optionsH", kOptionsHandleSize, ae::kMemFlagClear, flat.Out())) {
        return err;
    }
    if (const ae::Err err = flat.Lock()) {
        return err;
    }
    // Shorter options copy only their own size, and the cleared allocation leaves the remaining
    // bytes 0.
    std::memcpy(flat.Bytes(), options.Bytes(),
                std::min<std::size_t>(options.Size(), kOptionsHandleSize));
    // Restamped as it stands: the project keeps exactly what the user chose.
    tvxOS record = RecordOf(flat.Bytes());
    StampParamsRecord(record);
    StoreRecord(record, flat.Bytes());
    // The flat copy names no session, so what the project saves carries no process address.
    module_sessions::WriteSessionPointer(flat.Bytes(), nullptr);
    // On a failing unlock, the OwnedHandle frees the flat copy and the host gets nothing.
    if (const ae::Err err = flat.Unlock()) {
        return err;
    }
    if (const ae::Err err = options.Unlock()) {
        return err;
    }
    *flatOptions = flat.Release();
    return ae::kErrNone;
}

ae::Err TVXAE_DisposeOutputOptions(const ae::BasicData* basic, ae::MemHandle options) {
    // A null handle needs no suites and answers 0.
    if (options == nullptr) {
        return ae::kErrNone;
    }
    AeHostSuites suites(basic ? basic->basicSuite : nullptr);
    const ae::MemorySuite* memory = suites.Get<ae::MemorySuite>();
    if (memory == nullptr) {
        return ae::kErrMissingSuite;
    }
    LockedOptions locked(*memory);
    if (const ae::Err err = locked.Open(options)) {
        return err;
    }
    DeleteSessionOf(*memory, locked);
    // Both the unlock and the free run, and an unlock error is reported ahead of a free error.
    const ae::Err unlocked = locked.Unlock();
    const ae::Err freed = memory->FreeMemHandle(options);
    return unlocked != ae::kErrNone ? unlocked : freed;
}

ae::Err TVXAE_GetOutputInfo(const ae::BasicData* basic, ae::OutSpec spec, ae::Verbiage* verbiage) {
    CallbackOptions opened(basic);
    const ae::AnsiSuite* ansi = opened.Suites().Get<ae::AnsiSuite>();
    if (!opened.HasSuites() || ansi == nullptr) {
        return ae::kErrMissingSuite;
    }
    if (verbiage == nullptr) {
        return ae::kErrStruct;
    }
    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        return *stop;
    }
    LockedOptions& options = opened.Options();
    // The name is always written. Type and subtype are written only when this handle owns a
    // session, otherwise they stay as the host passed them.
    CopyToHostField(*ansi, verbiage->name, sizeof verbiage->name, kProductName);
    if (ModuleSession* session = options.Session()) {
        wxCodecInfo& info = *session->exportSession->info;
        // The info is refreshed from the handle's record before it is described, so the text
        // follows the stored settings.
        ReadRecordIntoInfo(RecordOf(options.Bytes()), info);
        DescribeCodecInfo(&info);
        CopyToHostField(*ansi, verbiage->type, sizeof verbiage->type, info.productNameText);
        CopyToHostField(*ansi, verbiage->subType, sizeof verbiage->subType, info.descriptionText);
    }
    return options.Unlock();
}

ae::Err TVXAE_GetDepths(const ae::BasicData*, ae::OutSpec, ae::uint32* depthFlags) {
    // A null pointer is tolerated and still answers 0.
    if (depthFlags != nullptr) {
        *depthFlags = ae::kSupportedDepths;
    }
    return ae::kErrNone;
}

// The host's own handling serves these.
ae::Err TVXAE_WriteLabels(const ae::BasicData*, ae::OutSpec, ae::int32*) {
    return ae::kErrUseDefault;
}
ae::Err TVXAE_GetSizes(const ae::BasicData*, ae::OutSpec, ae::uint64*, ae::uint64*) {
    return ae::kErrUseDefault;
}
ae::Err TVXAE_GetOutputSuffix(const ae::BasicData*, ae::OutSpec, char16_t*) {
    return ae::kErrUseDefault;
}

ae::Err TVXAE_Flush(const ae::BasicData*, ae::OutSpec) {
    return ae::kErrNone;
}
ae::Err TVXAE_OutputInfoChanged(const ae::BasicData*, ae::OutSpec) {
    return ae::kErrNone;
}
ae::Err TVXAE_SetUserData(const ae::BasicData*, ae::OutSpec, ae::uint32, ae::int32, ae::MemHandle) {
    return ae::kErrNone;
}
// Markers are not written into the output.
ae::Err TVXAE_AddMarker(const ae::BasicData*, ae::OutSpec, ae::int32, ae::int32, const void*) {
    return ae::kErrNone;
}
ae::Err TVXAE_Idle(const ae::BasicData*, ae::uint32, ae::int32*) {
    return ae::kErrNone;
}
