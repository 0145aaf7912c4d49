#pragma once
// What the After Effects end-to-end tests share: the real tvx-ae-host and the rendered files.

#include "tests/shared/AeHostRun.h"

namespace tvx::test::output_module {

namespace fs = std::filesystem;
using test::HostRun;
using test::RunAeHost;
using test::SamplesDelivered;
using test::ScratchFolder;
using test::WriteConfig;

} // namespace tvx::test::output_module
