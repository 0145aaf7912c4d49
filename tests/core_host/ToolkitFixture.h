#pragma once

#include "core/util/Toolkit.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tvx::test::host_object {

// Starts the toolkit on the test display (Xvfb under ctest) and stops it after the test.
class ToolkitRun : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "needs the test display";
        ASSERT_TRUE(InitToolkit(true, true, true));
    }
    void TearDown() override { ShutdownToolkit(); }
};

} // namespace tvx::test::host_object
