// Test entry for the settings user interface: starts the toolkit when a display is there (the
// window tests need it; the pure layout tests do not) and installs the harness.
#include "tests/shared/GuiHarness.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tvx::test::PrepareTestEnvironment();
    const bool toolkit = tvx::test::StartToolkit(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (toolkit)
        tvx::test::StopToolkit();
    tvx::test::CleanTestEnvironment();
    return result;
}
