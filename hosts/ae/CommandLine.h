#pragma once
// The command line of tvx-ae-host: which job (register or render), who the host is, how it
// misbehaves on purpose, and what the render looks like.

#include "hosts/ae/AeHost.h"
#include "hosts/ae/RenderJob.h"

#include <string>

namespace tvx::aehost {

enum class JobKind { Render, Register, Help };

struct CommandLineJob {
    JobKind kind = JobKind::Render;
    RenderJobOptions render;
};

// Fills `host` and `job` from argv; false with a reason in `error` on a bad command line.
bool ParseCommandLine(int argc, char** argv, AeHostOptions& host, CommandLineJob& job,
                      std::string& error);

std::string UsageText();

} // namespace tvx::aehost
