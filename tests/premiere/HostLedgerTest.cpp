// The test host's accounting, which every balance check above relies on: it must see a suite
// kept, a block kept, and a release or free of something it never handed out.

#include "testhosts/common/HostLedger.h"

#include <gtest/gtest.h>

namespace tvx::testhost {
namespace {

TEST(HostLedgerTest, BalancedUseLeavesNothing) {
    HostLedger ledger;
    ledger.SuiteAcquired("A", 1);
    ledger.SuiteAcquired("A", 1);
    void* block = ledger.Allocate(16, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
    EXPECT_TRUE(ledger.SuiteReleased("A", 1));
    EXPECT_TRUE(ledger.SuiteReleased("A", 1));
    EXPECT_TRUE(ledger.Free(block));
    EXPECT_TRUE(ledger.Outstanding().empty());
    EXPECT_TRUE(ledger.Problems().empty());
}

TEST(HostLedgerTest, KeptSuitesAndBlocksAreOutstanding) {
    HostLedger ledger;
    ledger.SuiteAcquired("A", 1);
    ledger.SuiteAcquired("A", 2);
    EXPECT_TRUE(ledger.SuiteReleased("A", 2));
    ledger.Allocate(8, false);
    const auto outstanding = ledger.Outstanding();
    ASSERT_EQ(outstanding.size(), 2u);
    EXPECT_NE(outstanding[0].find("\"A\" version 1"), std::string::npos);
    EXPECT_NE(outstanding[1].find("8 bytes"), std::string::npos);
}

TEST(HostLedgerTest, ReleasingOrFreeingWhatWasNeverGivenIsAProblem) {
    HostLedger ledger;
    EXPECT_FALSE(ledger.SuiteReleased("B", 1));
    ledger.SuiteAcquired("B", 1);
    EXPECT_FALSE(ledger.SuiteReleased("B", 3)) << "another version is another suite";
    int local = 0;
    EXPECT_FALSE(ledger.Free(&local));
    EXPECT_EQ(ledger.Problems().size(), 3u);
}

} // namespace
} // namespace tvx::testhost
