// tvx-ppro-host: runs the exporter plug-in as Premiere Pro or Media Encoder would.

#include "testhosts/common/HostOptionTable.h"
#include "testhosts/premiere/ExportJob.h"
#include "testhosts/premiere/ParamsJob.h"
#include "testhosts/premiere/PproHostCommandLine.h"

#include <cstdio>

// Parses the arguments, lets AnswerCommandLine end the run first when it gives an exit code, loads
// the plug-in, then runs the export job if one was requested and the params job otherwise.
int main(int argc, char** argv) {
    using namespace tvx::pprohost;
    HostOptions options;
    JobOptions job;
    std::string error;
    const bool parsed = ParseCommandLine(argc, argv, options, job, error);
    if (const auto exitCode = tvx::testhost::AnswerCommandLine("tvx-ppro-host", parsed, job.help,
                                                               error, UsageText())) {
        return *exitCode;
    }
    PproHost host(options);
    // A plug-in that fails to load is reported on stderr and ends the run with exit code 2.
    if (!host.Load(error)) {
        std::fprintf(stderr, "tvx-ppro-host: %s\n", error.c_str());
        return 2;
    }
    if (job.exportJob.requested) {
        return RunExportJob(host, job, stdout);
    }
    return RunParamsJob(host, job, stdout);
}
