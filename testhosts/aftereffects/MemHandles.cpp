/*
 * Keeps each memory handle's block between two runs of guard bytes in one vector, owned by a map
 * whose key is the record's own address, which is also the handle given out. Every operation that
 * takes a handle looks it up through Live first, so a freed or never-made handle records a problem
 * instead of being touched. Free and Resize check the guards on the way, and CheckGuards checks
 * every live handle. Lock depth counts Lock against Unlock, and whatever is still in the map at
 * the end is reported by Outstanding.
 */
#include "testhosts/aftereffects/MemHandles.h"

#include <algorithm>
#include <cstring>

namespace tvx::aehost {

namespace {

constexpr std::uint8_t kGuardByte = 0xA5;
// Fresh bytes of a handle made without clearing: never zero by luck.
constexpr std::uint8_t kUnclearedByte = 0xCD;

// Example text: handle "frame" of 16 bytes (plug-in 3), or "(host)" in place of the plug-in when
// pluginId is 0.
std::string Describe(const ae::MemHandleRec& rec) {
    return "handle \"" + rec.what + "\" of " + std::to_string(rec.size) + " bytes" +
           (rec.pluginId != 0 ? " (plug-in " + std::to_string(rec.pluginId) + ")" : " (host)");
}

void FillGuards(ae::MemHandleRec& rec) {
    const std::size_t guard = ae::MemHandleRec::kGuardBytes;
    std::fill_n(rec.storage.begin(), guard, kGuardByte);
    std::fill_n(rec.storage.end() - std::ptrdiff_t(guard), guard, kGuardByte);
}

// Rebuilds the whole storage, so the old block's bytes are gone: for size 10 the vector holds 32 +
// 10 + 32 = 74 bytes and the block is bytes 32 to 41.
void Lay(ae::MemHandleRec& rec, ae::uint32 size, bool cleared) {
    rec.storage.assign(ae::MemHandleRec::kGuardBytes * 2 + size, cleared ? 0 : kUnclearedByte);
    FillGuards(rec);
    rec.size = size;
}

} // namespace

// The record lives on the heap under a unique_ptr, so its address, which is the handle, stays
// valid until Free erases it from the map.
ae::MemHandle HandleTable::New(const std::string& what, ae::int32 pluginId, ae::uint32 size,
                               bool cleared) {
    auto rec = std::make_unique<ae::MemHandleRec>();
    rec->what = what;
    rec->pluginId = pluginId;
    Lay(*rec, size, cleared);
    ae::MemHandle handle = rec.get();
    handles_[handle] = std::move(rec);
    return handle;
}

ae::MemHandle HandleTable::NewWithBytes(const std::string& what,
                                        const std::vector<std::uint8_t>& bytes) {
    // Made with plug-in id 0 and cleared, so an empty vector still gives a live zero-size handle.
    ae::MemHandle handle = New(what, 0, ae::uint32(bytes.size()), true);
    if (!bytes.empty()) {
        std::memcpy(handle->Block(), bytes.data(), bytes.size());
    }
    return handle;
}

bool HandleTable::GuardsIntact(const ae::MemHandleRec& rec) const {
    const std::size_t guard = ae::MemHandleRec::kGuardBytes;
    auto intact = [](auto first, auto last) {
        return std::all_of(first, last, [](std::uint8_t b) { return b == kGuardByte; });
    };
    return intact(rec.storage.begin(), rec.storage.begin() + std::ptrdiff_t(guard)) &&
           intact(rec.storage.end() - std::ptrdiff_t(guard), rec.storage.end());
}

// The action verb opens the problem text, e.g. "freed a handle that is not alive" for a second
// Free of the same handle.
ae::MemHandleRec* HandleTable::Live(ae::MemHandle handle, const char* action) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        problems_.push_back(std::string(action) + " a handle that is not alive");
        return nullptr;
    }
    return it->second.get();
}

bool HandleTable::Free(ae::MemHandle handle) {
    ae::MemHandleRec* rec = Live(handle, "freed");
    if (rec == nullptr) {
        return false;
    }
    // A locked or overwritten handle is still erased once its problems are recorded, so Free
    // answers true for any handle that was alive.
    if (rec->lockDepth != 0) {
        problems_.push_back("freed " + Describe(*rec) + " while locked " +
                            std::to_string(rec->lockDepth) + " time(s)");
    }
    if (!GuardsIntact(*rec)) {
        problems_.push_back("written past the ends of " + Describe(*rec));
    }
    handles_.erase(handle);
    return true;
}

void* HandleTable::Lock(ae::MemHandle handle) {
    ae::MemHandleRec* rec = Live(handle, "locked");
    if (rec == nullptr) {
        return nullptr;
    }
    ++rec->lockDepth;
    return rec->Block();
}

bool HandleTable::Unlock(ae::MemHandle handle) {
    ae::MemHandleRec* rec = Live(handle, "unlocked");
    if (rec == nullptr) {
        return false;
    }
    if (rec->lockDepth == 0) {
        problems_.push_back("unlocked " + Describe(*rec) + " that was not locked");
        return false;
    }
    --rec->lockDepth;
    return true;
}

bool HandleTable::Resize(ae::MemHandle handle, ae::uint32 size) {
    ae::MemHandleRec* rec = Live(handle, "resized");
    if (rec == nullptr) {
        return false;
    }
    // Refused while locked because Lay reassigns the storage vector, which can move the block away
    // from the pointer Lock handed out.
    if (rec->lockDepth != 0) {
        problems_.push_back("resized " + Describe(*rec) + " while locked");
        return false;
    }
    if (!GuardsIntact(*rec)) {
        problems_.push_back("written past the ends of " + Describe(*rec));
    }
    // Keeps the shorter length: 8 → 4 keeps the first 4 bytes; 4 → 8 keeps all 4, and the new 4
    // bytes hold kUnclearedByte.
    std::vector<std::uint8_t> kept(rec->Block(), rec->Block() + std::min(rec->size, size));
    Lay(*rec, size, false);
    std::memcpy(rec->Block(), kept.data(), kept.size());
    return true;
}

bool HandleTable::IsAlive(ae::MemHandle handle) const {
    return handles_.count(handle) != 0;
}

// Unlike Live, an unknown handle gives an empty vector and records no problem, which lets this
// stay const.
std::vector<std::uint8_t> HandleTable::Bytes(ae::MemHandle handle) const {
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
        return {};
    }
    const ae::MemHandleRec& rec = *it->second;
    const std::uint8_t* block = rec.storage.data() + ae::MemHandleRec::kGuardBytes;
    return std::vector<std::uint8_t>(block, block + rec.size);
}

void HandleTable::CheckGuards() {
    for (const auto& [handle, rec] : handles_) {
        if (!GuardsIntact(*rec)) {
            problems_.push_back("written past the ends of " + Describe(*rec));
            // Once reported is enough: restore them.
            FillGuards(*rec);
        }
    }
}

// One text per handle still in the map, e.g. handle "x" of 8 bytes (host) never freed, still
// locked 1 time(s).
std::vector<std::string> HandleTable::Outstanding() const {
    std::vector<std::string> out;
    for (const auto& [handle, rec] : handles_) {
        out.push_back(Describe(*rec) + " never freed" +
                      (rec->lockDepth != 0
                           ? ", still locked " + std::to_string(rec->lockDepth) + " time(s)"
                           : std::string()));
    }
    return out;
}

} // namespace tvx::aehost
