#pragma once

#include "tests/shared/OwnDisplay.h"

namespace tvxtest {

// The screen this test process runs on, as its command line gave it.
inline ScreenSetup& ScreenUnderTest() {
    static ScreenSetup setup;
    return setup;
}

} // namespace tvxtest
