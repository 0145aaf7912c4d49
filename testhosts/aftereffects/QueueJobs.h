#pragma once
// The jobs of tvx-ae-host that work on a render queue kept in a file, as After Effects works on
// the render queue of an open project: adding items, showing them, rendering one, the output
// module's format options and the Composition-menu commands. Each opens the project (every
// Tessavox module's stored options handed to InitOutputSpec, then GetOutputInfo), does its work,
// saves what changed (comments, and options flattened by the module) and closes the project.
// Each returns the exit status: 0 when every call answered success and the host is balanced,
// 1 when a callback or command answered an error (or the job could not run), 3 when unbalanced.

#include "testhosts/aftereffects/AeHost.h"
#include "testhosts/aftereffects/AeHostCommandLine.h"

#include <cstdio>

namespace tvx::aehost {

int RunQueueAdd(AeHost& host, const CommandLineJob& job, std::FILE* out);
int RunQueueShow(const CommandLineJob& job, std::FILE* out);
int RunQueueRender(AeHost& host, const CommandLineJob& job, std::FILE* out);
int RunOptionsJob(AeHost& host, const CommandLineJob& job, std::FILE* out);
int RunMenuJob(AeHost& host, const CommandLineJob& job, std::FILE* out);

} // namespace tvx::aehost
