#pragma once

#include "tests/shared/OwnDisplay.h"

namespace tvx::test::screens {

// The screen this test process runs on, as its command line gave it.
inline ScreenSetup& ScreenUnderTest() {
    static ScreenSetup setup;
    return setup;
}

} // namespace tvx::test::screens
