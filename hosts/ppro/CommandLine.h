#pragma once
// The command line of tvx-ppro-host: who the host is, what the source looks like, how the host
// misbehaves on purpose, and what job it runs with the plug-in.

#include "hosts/ppro/ExportJob.h"
#include "hosts/ppro/PproHost.h"

#include <string>
#include <utility>
#include <vector>

namespace tvx::pprohost {

struct JobOptions {
    std::string storedRecordPath; // bytes restored as the settings button's data, or empty
    bool hasStoredRecord = false;
    std::vector<std::pair<std::string, std::string>> paramValues; // --param IDENT=VALUE
    std::vector<std::string> steps; // "press:IDENT" or "change:IDENT", in command-line order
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
