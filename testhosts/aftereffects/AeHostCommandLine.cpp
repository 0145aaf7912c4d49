#include "testhosts/aftereffects/AeHostCommandLine.h"

#include "platform/ProgramFolder.h"
#include "testhosts/aftereffects/AeHostOptionTable.h"

namespace tvx::aehost {

namespace {

// What each verb adds to the options it shares: the word after it, what it needs in the end, and
// how it completes the job.
struct VerbParser {
    const char* verb;
    JobKind kind;          // the job until a word says otherwise
    const char* synopsis;  // its usage lines
    const char* needsWord; // the reason when the verb's word never came; null: it takes none
    bool (*readWord)(const std::string& word, CommandLineJob& job);
    bool (*finish)(CommandLineJob& job, const ModuleJob& first, std::string& error);
};

bool ReadQueueWord(const std::string& word, CommandLineJob& job) {
    if (word != "add" && word != "show") {
        return false;
    }
    job.kind = word == "add" ? JobKind::QueueAdd : JobKind::QueueShow;
    return true;
}

bool ReadMenuWord(const std::string& word, CommandLineJob& job) {
    if (word != "settings" && word != "describe" && word != "update") {
        return false;
    }
    job.menuCommand = word;
    return true;
}

bool FinishRegister(CommandLineJob&, const ModuleJob&, std::string&) {
    return true;
}

// A render of the command line's own output modules, the first from the module options given
// outside any --module, or of a queued item.
bool FinishRender(CommandLineJob& job, const ModuleJob& first, std::string& error) {
    if (job.queuePath.empty() && first.outputPath.empty()) {
        error = "render needs --out PATH, or --queue FILE --item I";
        return false;
    }
    if (!job.queuePath.empty() && job.item == 0) {
        error = "render --queue needs --item I";
        return false;
    }
    if (job.queuePath.empty()) {
        job.render.modules.insert(job.render.modules.begin(), first);
    }
    return true;
}

// An item added with no --module has one output module: the module options given.
bool FinishQueue(CommandLineJob& job, const ModuleJob& first, std::string& error) {
    if (job.queuePath.empty()) {
        error = "queue needs --queue FILE, then add or show";
        return false;
    }
    if (job.kind == JobKind::QueueAdd && job.queueModules.empty()) {
        QueueModuleJob module;
        module.module = first;
        job.queueModules.push_back(module);
    }
    return true;
}

bool FinishOptions(CommandLineJob& job, const ModuleJob&, std::string& error) {
    if (job.queuePath.empty() || job.item == 0 || job.module == 0) {
        error = "options needs --queue FILE --item I --module M";
        return false;
    }
    return true;
}

bool FinishMenu(CommandLineJob& job, const ModuleJob&, std::string& error) {
    if (job.menuCommand.empty()) {
        error = "menu needs settings, describe or update";
        return false;
    }
    return true;
}

// Without a verb, the command line is a render's.
const VerbParser kVerbs[] = {
    {"render", JobKind::Render,
     "usage: tvx-ae-host render --out PATH [options]\n"
     "       tvx-ae-host render --queue FILE --item I [render flags]\n",
     nullptr, nullptr, FinishRender},
    {"register", JobKind::Register,
     "       tvx-ae-host register [--ae-version MAJOR.MINOR] [--fail ...]\n", nullptr, nullptr,
     FinishRegister},
    {"queue", JobKind::QueueShow,
     "       tvx-ae-host queue --queue FILE add [render flags] [--module mov|mp4|FORMAT:INFO]"
     " [--comment TEXT] [--copies N]\n"
     "       tvx-ae-host queue --queue FILE show\n",
     "queue needs add or show", ReadQueueWord, FinishQueue},
    {"options", JobKind::Options,
     "       tvx-ae-host options --queue FILE --item I --module M [--after-render] "
     "[--reenter ACTION]\n",
     nullptr, nullptr, FinishOptions},
    {"menu", JobKind::Menu,
     "       tvx-ae-host menu settings|describe|update [--queue FILE] [--reenter ACTION]\n",
     "menu needs settings, describe or update", ReadMenuWord, FinishMenu},
};

// The options after the verb, for the job the verb began; false with the reason on a bad one.
// A render or an item being queued keeps its render flags as given.
bool ParseOptions(int argc, char** argv, int i, const VerbParser& verb, AeHostOptions& host,
                  CommandLineJob& job, ModuleJob& first, std::string& error) {
    bool wordSeen = verb.readWord == nullptr;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            if (wordSeen || !verb.readWord(arg, job)) {
                error = "unexpected word " + arg;
                return false;
            }
            wordSeen = true;
            continue;
        }
        // Whether the option takes a value is the same for every verb that takes it.
        const AeOption* named = FindAnyOption(arg);
        std::string value;
        if (named != nullptr && named->text.value != nullptr &&
            !testhost::TakeOptionValue(argc, argv, i, value, error)) {
            return false;
        }
        const AeOption* option = FindOption(arg, job.kind);
        if (option == nullptr) {
            error = "unknown option " + arg;
            return false;
        }
        // Module settings after a --module of an item being queued are that module's.
        ModuleJob& module = job.kind == JobKind::QueueAdd && !job.queueModules.empty() &&
                                    job.queueModules.back().ours
                                ? job.queueModules.back().module
                                : first;
        OptionTargets targets{host, job.render, module, first, job};
        const bool applied = option->apply(value, targets);
        error = testhost::ValueProblem(option->text, value, applied);
        if (!error.empty()) {
            return false;
        }
        if (option->kind == OptionKind::Help) {
            return true;
        }
        if (option->kind == OptionKind::Render &&
            (job.kind == JobKind::QueueAdd || job.kind == JobKind::Render)) {
            job.renderArgs.push_back(arg);
            if (option->text.value != nullptr) {
                job.renderArgs.push_back(value);
            }
        }
    }
    if (!wordSeen) {
        error = verb.needsWord;
        return false;
    }
    return true;
}

} // namespace

bool ApplyRenderArgs(const std::vector<std::string>& args, RenderJobOptions& job,
                     std::string& error) {
    AeHostOptions host;
    ModuleJob module;
    CommandLineJob unused;
    OptionTargets targets{host, job, module, module, unused};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const AeOption* option = FindAnyOption(args[i]);
        if (option == nullptr || option->kind != OptionKind::Render) {
            error = "not a render flag: " + args[i];
            return false;
        }
        const std::string value =
            option->text.value != nullptr && i + 1 < args.size() ? args[++i] : "";
        const bool applied = option->apply(value, targets);
        error = testhost::ValueProblem(option->text, value, applied);
        if (!error.empty()) {
            return false;
        }
    }
    return true;
}

bool ParseCommandLine(int argc, char** argv, AeHostOptions& host, CommandLineJob& job,
                      std::string& error) {
    host.pluginPath = ProgramFolder() + "TessavoxAE.so";
    const std::string word = argc > 1 ? argv[1] : "";
    const VerbParser* verb = &kVerbs[0];
    int first = 1;
    for (const VerbParser& v : kVerbs) {
        if (word == v.verb) {
            verb = &v;
            first = 2;
        }
    }
    job.kind = verb->kind;
    ModuleJob firstModule;
    if (!ParseOptions(argc, argv, first, *verb, host, job, firstModule, error)) {
        return false;
    }
    return job.kind == JobKind::Help || verb->finish(job, firstModule, error);
}

std::string UsageText() {
    std::string usage;
    for (const VerbParser& verb : kVerbs) {
        usage += verb.synopsis;
    }
    return usage + "Loads the output module plug-in and drives it as After Effects would.\n" +
           testhost::TableUsage(OptionTable(), 27);
}

} // namespace tvx::aehost
