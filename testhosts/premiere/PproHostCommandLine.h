#pragma once
// The command line of tvx-ppro-host: who the host is, what the source looks like, how the host
// misbehaves on purpose, and what job it runs with the plug-in.

#include "testhosts/premiere/ExportJob.h"
#include "testhosts/premiere/PproHost.h"

#include <string>
#include <utility>
#include <vector>

namespace tvx::pprohost {

struct JobOptions {
    std::string storedRecordPath; // bytes restored as the settings button's data, or empty
    bool hasStoredRecord = false;
    std::vector<std::pair<std::string, std::string>> paramValues; // --param IDENT=VALUE
    std::vector<std::string> steps; // "press:IDENT" or "change:IDENT", in command-line order
    // Bytes the settings button holds when the steps run, put back after post-processing (which
    // would repair them), as the host holds them when it restores a project's settings.
    std::string heldRecordPath;
    // A button pressed again from the host's own main loop while a press is still inside the
    // plug-in (a second click on the button while its dialog is open).
    std::string pressWhileOpen;
    bool printRegistration = false;
    bool printParams = false;
    bool printRecord = false;
    bool printExtension = false;
    bool help = false;
    ExportJobOptions exportJob; // the main job, when --out is given
};

// Fills `host` and `job` from argv; false with a reason in `error` on a bad command line.
bool ParseCommandLine(int argc, char** argv, HostOptions& host, JobOptions& job,
                      std::string& error);

std::string UsageText();

} // namespace tvx::pprohost
