#pragma once
// The host's memory handles: every one the host or the plug-in made, who made it, how deep it is
// locked, and guard bytes on both sides of its block. A handle freed twice, unlocked without a
// lock, freed or resized while locked, or written past either end is a problem of the run; one
// still alive at the end is outstanding.

#include "hostapi/aftereffects/AeTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ae::MemHandleRec {
    std::string what;       // the name it was made with
    ae::int32 pluginId = 0; // 0: made by the host
    ae::uint32 size = 0;
    int lockDepth = 0;
    std::vector<std::uint8_t> storage; // guard, the block, guard
    std::uint8_t* Block() { return storage.data() + kGuardBytes; }
    static constexpr std::size_t kGuardBytes = 32;
};

namespace tvx::aehost {

class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    ae::MemHandle New(const std::string& what, ae::int32 pluginId, ae::uint32 size, bool cleared);
    // False (and a problem recorded) for a handle that is not alive, or is locked.
    bool Free(ae::MemHandle handle);
    void* Lock(ae::MemHandle handle);
    bool Unlock(ae::MemHandle handle);
    bool Resize(ae::MemHandle handle, ae::uint32 size);
    bool IsAlive(ae::MemHandle handle) const;

    // The bytes of a live handle (tests and the host's own reading of texts).
    std::vector<std::uint8_t> Bytes(ae::MemHandle handle) const;
    // A host-made handle holding `bytes`.
    ae::MemHandle NewWithBytes(const std::string& what, const std::vector<std::uint8_t>& bytes);

    // Checks every live handle's guard bytes; problems for the damaged ones.
    void CheckGuards();

    std::vector<std::string> Outstanding() const;
    const std::vector<std::string>& Problems() const { return problems_; }
    void AddProblem(std::string text) { problems_.push_back(std::move(text)); }

private:
    ae::MemHandleRec* Live(ae::MemHandle handle, const char* action);
    bool GuardsIntact(const ae::MemHandleRec& rec) const;

    std::map<ae::MemHandle, std::unique_ptr<ae::MemHandleRec>> handles_;
    std::vector<std::string> problems_;
};

} // namespace tvx::aehost
