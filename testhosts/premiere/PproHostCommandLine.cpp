/*
 * Turns argv into host and job options by looking each argument up in the option table, taking the
 * value that follows when the option needs one, and letting the option's apply function parse it.
 * The first unknown option or rejected value stops parsing, with its reason in error.
 */
#include "testhosts/premiere/PproHostCommandLine.h"

#include "platform/ProgramFolder.h"
#include "testhosts/premiere/PproHostOptionTable.h"

namespace tvx::pprohost {

namespace {

// Heading rows of the table carry no name, so they are skipped and can never match an argument.
const PproOption* FindOption(const std::string& name) {
    for (const PproOption& option : OptionTable()) {
        if (option.text.name != nullptr && name == option.text.name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

bool ParseCommandLine(int argc, char** argv, HostOptions& host, JobOptions& job,
                      std::string& error) {
    // The default is set before the loop, so a --plugin anywhere on the line replaces it.
    host.pluginPath = ProgramFolder() + "TessavoxPPME.so";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const PproOption* option = FindOption(arg);
        if (option == nullptr) {
            error = "unknown option " + arg;
            return false;
        }
        std::string value;
        if (option->text.value != nullptr &&
            !testhost::TakeOptionValue(argc, argv, i, value, error)) {
            return false;
        }
        const bool applied = option->apply(value, host, job);
        // ValueProblem decides from the option's text, its value and apply's answer; an empty
        // result means the option was taken.
        error = testhost::ValueProblem(option->text, value, applied);
        if (!error.empty()) {
            return false;
        }
    }
    return true;
}

std::string UsageText() {
    return "usage: tvx-ppro-host [options]\n"
           "Loads the exporter plug-in and drives it as Premiere Pro or Media Encoder would.\n" +
           testhost::TableUsage(OptionTable(), 28);
}

} // namespace tvx::pprohost
