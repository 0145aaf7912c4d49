/*
 * Counts the suites the plug-in holds by name and version, and maps every live block from Allocate
 * to its requested size. SuiteReleased and Free check calls against these and record misuse in
 * problems_ rather than stopping. Outstanding turns what is left into readable lines, and the
 * destructor frees leftover blocks.
 */
#include "testhosts/common/HostLedger.h"

#include <cstdlib>

namespace tvx::testhost {

// Blocks the plug-in leaked were reported by Outstanding(); give them back to the C heap.
HostLedger::~HostLedger() {
    for (const auto& [block, size] : blocks_) {
        std::free(block);
    }
}

void HostLedger::SuiteAcquired(const std::string& name, std::int32_t version) {
    // Acquiring the same suite twice needs two releases before it counts as given back.
    ++held_[{name, version}];
    ++acquires_;
}

bool HostLedger::SuiteReleased(const std::string& name, std::int32_t version) {
    ++releases_;
    auto it = held_.find({name, version});
    if (it == held_.end() || it->second == 0) {
        problems_.push_back("released \"" + name + "\" version " + std::to_string(version) +
                            " without holding it");
        return false;
    }
    // Entries that reach zero are erased, so Outstanding lists only suites still held.
    if (--it->second == 0) {
        held_.erase(it);
    }
    return true;
}

void* HostLedger::Allocate(std::size_t size, bool cleared) {
    // A zero-byte request still gets a distinct block, as every host allocator hands out.
    void* block =
        cleared ? std::calloc(1, size == 0 ? 1 : size) : std::malloc(size == 0 ? 1 : size);
    // A failed allocation returns null and is not recorded.
    if (block != nullptr) {
        blocks_[block] = size;
        ++allocations_;
    }
    return block;
}

bool HostLedger::Free(void* block) {
    if (block == nullptr) {
        // Freeing null succeeds and records nothing, as free does.
        return true;
    }
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
        problems_.push_back("freed a block this host never allocated");
        return false;
    }
    blocks_.erase(it);
    std::free(block);
    return true;
}

std::vector<std::string> HostLedger::Outstanding() const {
    std::vector<std::string> out;
    for (const auto& [key, count] : held_) {
        out.push_back("suite \"" + key.first + "\" version " + std::to_string(key.second) +
                      " still held " + std::to_string(count) + " time(s)");
    }
    for (const auto& [block, size] : blocks_) {
        out.push_back("memory block of " + std::to_string(size) + " bytes never freed");
    }
    return out;
}

int HostLedger::HeldCount(const std::string& name, std::int32_t version) const {
    auto it = held_.find({name, version});
    return it == held_.end() ? 0 : it->second;
}

} // namespace tvx::testhost
