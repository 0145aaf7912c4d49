#pragma once
// Every option of tvx-ppro-host, in the order the usage lists them: its spelling, its value, its
// help and what it sets in the host's options or the job.

#include "testhosts/common/HostOptionTable.h"
#include "testhosts/premiere/PproHostCommandLine.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx::pprohost {

struct PproOption {
    testhost::OptionText text;
    // False for a value the option does not take. Null on a heading.
    std::function<bool(const std::string&, HostOptions&, JobOptions&)> apply;
};

const std::vector<PproOption>& OptionTable();

} // namespace tvx::pprohost
