#pragma once
// What the plug-in holds of the host: suites acquired and not yet released, memory blocks not
// yet freed, and every misuse seen (a release without acquire, a free of an unknown block). At
// the end of a run the ledger must be empty, or the host fails.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvx::testhost {

class HostLedger {
public:
    HostLedger() = default;
    ~HostLedger();
    HostLedger(const HostLedger&) = delete;
    HostLedger& operator=(const HostLedger&) = delete;

    void SuiteAcquired(const std::string& name, std::int32_t version);
    // False (and a problem recorded) when the suite was not held.
    bool SuiteReleased(const std::string& name, std::int32_t version);

    void* Allocate(std::size_t size, bool cleared);
    // False (and a problem recorded) for a block this host never handed out.
    bool Free(void* block);

    // Suites held now and blocks alive now, by what they are.
    std::vector<std::string> Outstanding() const;
    const std::vector<std::string>& Problems() const { return problems_; }
    void AddProblem(std::string text) { problems_.push_back(std::move(text)); }

    int TotalAcquires() const { return acquires_; }
    int TotalReleases() const { return releases_; }
    int TotalAllocations() const { return allocations_; }
    int HeldCount(const std::string& name, std::int32_t version) const;
    std::size_t LiveBlocks() const { return blocks_.size(); }

private:
    std::map<std::pair<std::string, std::int32_t>, int> held_;
    std::map<void*, std::size_t> blocks_;
    std::vector<std::string> problems_;
    int acquires_ = 0;
    int releases_ = 0;
    int allocations_ = 0;
};

} // namespace tvx::testhost
