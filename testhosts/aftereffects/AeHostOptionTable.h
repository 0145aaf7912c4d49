#pragma once
// Every option of tvx-ae-host, in the order the usage lists them: its spelling, its value, its
// help, which verbs take it, what kind of option it is and what it sets.

#include "testhosts/aftereffects/AeHostCommandLine.h"
#include "testhosts/common/HostOptionTable.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx::aehost {

// What an option belongs to. A queued item keeps its render flags; the host's options, the
// output module's settings and the job's own options are given again on every run.
enum class OptionKind { Host, Module, Render, Job, Help };

// The verbs (by their job kind) that take an option, as bits.
constexpr unsigned Verb(JobKind kind) {
    return 1u << unsigned(kind);
}
constexpr unsigned kAllVerbs = ~0u;

// What an option may set.
struct OptionTargets {
    AeHostOptions& host;
    RenderJobOptions& render;
    ModuleJob& module;      // the output module the module options set now
    const ModuleJob& first; // the module settings given before any queued --module
    CommandLineJob& job;
};

struct AeOption {
    testhost::OptionText text;
    OptionKind kind;
    unsigned verbs;
    // False for a value the option does not take. Null on a heading.
    std::function<bool(const std::string&, OptionTargets&)> apply;
};

const std::vector<AeOption>& OptionTable();

// The row of the option of that name that the job of `kind` takes, or null.
const AeOption* FindOption(const std::string& name, JobKind kind);
// The first row of that name, whichever verbs take it, or null.
const AeOption* FindAnyOption(const std::string& name);

} // namespace tvx::aehost
