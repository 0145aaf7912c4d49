#pragma once
// The host's parameter job: register the exporter, run one instance through its parameter
// selectors as the export-settings window would, print what was asked, end cleanly.

#include "testhosts/premiere/PproHostCommandLine.h"

#include <cstdio>
#include <string>

namespace tvx::pprohost {

std::string DescribeRegistration(const ppro::ExporterInfoRec& info);

// Exit status: 0 done, 1 the plug-in failed a selector, 3 suites or memory left unbalanced.
int RunParamsJob(PproHost& host, const JobOptions& job, std::FILE* out);

} // namespace tvx::pprohost
