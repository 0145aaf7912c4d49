#pragma once
// What the After Effects end-to-end tests share: the real tvx-ae-host and the rendered files.

#include "tests/shared/AeHostRun.h"

namespace tvx::test::output_module {

namespace fs = std::filesystem;

} // namespace tvx::test::output_module
