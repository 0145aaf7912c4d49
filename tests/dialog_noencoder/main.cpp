// The settings dialog in a process whose encoder probe finds nothing: not beside the module
// (this program lives away from the encoder), not on PATH, not in the shared install folder.
#include "tests/shared/GuiHarness.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tvx::test::PrepareTestEnvironment();
    setenv("PATH", "/nonexistent-tvx-path", 1);
    const bool toolkit = tvx::test::StartToolkit(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (toolkit)
        tvx::test::StopToolkit();
    tvx::test::CleanTestEnvironment();
    return result;
}
