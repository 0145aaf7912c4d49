// tvx-ae-host: runs the output module plug-in as After Effects would.

#include "testhosts/aftereffects/AeHostCommandLine.h"
#include "testhosts/aftereffects/QueueJobs.h"
#include "testhosts/aftereffects/RegistrationDump.h"
#include "testhosts/common/HostOptionTable.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace tvx::aehost;
    AeHostOptions options;
    CommandLineJob job;
    std::string error;
    // Parsing fills the host options and the job; help and errors are settled by AnswerCommandLine
    // before anything is loaded.
    const bool parsed = ParseCommandLine(argc, argv, options, job, error);
    if (const auto exitCode = tvx::testhost::AnswerCommandLine(
            "tvx-ae-host", parsed, job.kind == JobKind::Help, error, UsageText())) {
        return *exitCode;
    }
    // Showing a queue needs no plug-in, so it runs before the host loads the library.
    if (job.kind == JobKind::QueueShow) {
        return RunQueueShow(job, stdout);
    }
    AeHost host(options);
    // A load failure ends with exit code 2, the same as a bad command line.
    if (!host.Load(error)) {
        std::fprintf(stderr, "tvx-ae-host: %s\n", error.c_str());
        return 2;
    }
    if (job.kind == JobKind::Register) {
        host.CallEntry();
        std::fputs(DescribeRegistration(host.Registration()).c_str(), stdout);
        const auto problems = host.BalanceProblems();
        for (const auto& p : problems) {
            std::fprintf(stderr, "tvx-ae-host: unbalanced: %s\n", p.c_str());
        }
        // Exit code 3 when the registration call left something unbalanced.
        return problems.empty() ? 0 : 3;
    }
    switch (job.kind) {
    case JobKind::QueueAdd:
        return RunQueueAdd(host, job, stdout);
    case JobKind::Options:
        return RunOptionsJob(host, job, stdout);
    case JobKind::Menu:
        return RunMenuJob(host, job, stdout);
    default:
        break;
    }
    // Any other job renders: the whole queue when a queue file was named, otherwise the single job
    // given on the command line.
    if (!job.queuePath.empty()) {
        return RunQueueRender(host, job, stdout);
    }
    return RunRenderJob(host, job.render, stdout);
}
