/*
 * Turns the test host's arguments into AeHostOptions and a CommandLineJob. An optional leading
 * verb sets the job kind. Job-only options are tried first through ApplyJobOption; every other
 * option is found in one OptionSpec table whose apply functions write into the host, the render
 * settings or a module's settings. Render flags given while queuing or rendering are also recorded
 * in renderArgs, and ApplyRenderArgs later replays such a list while refusing anything but render
 * flags. After the loop CheckJob demands the options each kind needs, and the first module's
 * settings become a render module or the queued item's only module.
 */
#include "testhosts/ae/CommandLine.h"

#include "platform/ProgramFolder.h"
#include "testhosts/common/OptionValues.h"
#include "testhosts/common/RecordFields.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

namespace tvx::aehost {

namespace {

using testhost::ParseInt;

// Parses into a 64-bit value and checks it against [lo, hi] before narrowing, so out is written
// only on success. "--codec 16" fails the range 1..15, and INT32_MIN..INT32_MAX always fits an
// int.
bool ParseRange(std::string_view text, int& out, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (!ParseInt(text, v) || v < lo || v > hi) {
        return false;
    }
    out = int(v);
    return true;
}

// The whole text must be consumed and the result finite: "48000" passes, while "48k", "inf" and ""
// fail. out is set to strtod's result even when the text is rejected.
bool ParseReal(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// "N" or "N/D", both positive.
bool ParsePositiveFraction(std::string_view text, std::int64_t& num, std::int64_t& den) {
    if (!testhost::ParseFraction(text, num, den)) {
        return false;
    }
    // Both parts must also fit in 32 bits, because --par stores them in 32-bit fields.
    return num > 0 && den > 0 && num <= INT32_MAX && den <= INT32_MAX;
}

// "straight|premul[:RRGGBB][,invert]"
bool ParseAlpha(const std::string& text, RenderJobOptions& job) {
    // Parsed from the back: first ",invert", then ":RRGGBB", then the mode word.
    // "premul:FF8000,invert" gives inverted alpha, colour FF8000 and premultiplied. Anything after
    // the comma except "invert" fails.
    std::string rest = text;
    // alphaInverted and premultiplied are written before all checks finish; only alpha and matte
    // wait for success.
    job.alphaInverted = false;
    const auto comma = rest.find(',');
    if (comma != std::string::npos) {
        if (rest.substr(comma + 1) != "invert") {
            return false;
        }
        job.alphaInverted = true;
        rest.resize(comma);
    }
    std::string colour;
    const auto colon = rest.find(':');
    if (colon != std::string::npos) {
        colour = rest.substr(colon + 1);
        rest.resize(colon);
    }
    if (rest != "straight" && rest != "premul") {
        return false;
    }
    job.premultiplied = rest == "premul";
    if (!colour.empty()) {
        // The colour must be exactly six characters, and strtoul must stop right after them.
        if (colour.size() != 6) {
            return false;
        }
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(colour.c_str(), &end, 16);
        if (end != colour.c_str() + 6) {
            return false;
        }
        // Each shift picks one byte and alpha is fixed at 255: FF8000 gives {255, 128, 0, 255}.
        job.matte = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
    }
    job.alpha = true;
    return true;
}

// "CONTAINER:CODEC:PATH": another output module of the same item.
bool ParseModule(const std::string& text, RenderJobOptions& job) {
    // Only the first two colons split the text, so the path keeps any later ones.
    // "mov:7:/tmp/a:b.mov" gives the path "/tmp/a:b.mov". Without a second colon the text is
    // refused.
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    ModuleJob module;
    module.container = text.substr(0, first);
    if (module.container != "mov" && module.container != "mp4") {
        return false;
    }
    int codec = 0;
    // The codec between the colons must be 1..15, the same range --codec takes.
    if (!ParseRange(text.substr(first + 1, second - first - 1), codec, 1, 15)) {
        return false;
    }
    module.codecKind = codec;
    module.outputPath = text.substr(second + 1);
    // Nothing is added to job.modules unless the whole text is valid.
    if (module.outputPath.empty()) {
        return false;
    }
    job.modules.push_back(module);
    return true;
}

// One command-line option. takesValue says whether the next argument is consumed. apply gets that
// value, or "" for a flag; it writes into host, render or module settings and returns false for a
// bad value.
struct OptionSpec {
    const char* name;
    bool takesValue;
    std::function<bool(const std::string&, AeHostOptions&, RenderJobOptions&, ModuleJob&)> apply;
};

using H = AeHostOptions;
using R = RenderJobOptions;
using M = ModuleJob;

// The table is built once, on the first call. For options and queue-add jobs, --module is taken by
// ApplyJobOption before this table's C:N:PATH form is ever looked up.
const std::vector<OptionSpec>& Options() {
    static const std::vector<OptionSpec> specs = {
        {"--plugin", true,
         [](const std::string& v, H& h, R&, M&) {
             h.pluginPath = v;
             return !v.empty();
         }},
        {"--out", true,
         [](const std::string& v, H&, R&, M& m) {
             m.outputPath = v;
             return !v.empty();
         }},
        {"--container", true,
         [](const std::string& v, H&, R&, M& m) {
             m.container = v;
             return v == "mov" || v == "mp4";
         }},
        {"--codec", true,
         [](const std::string& v, H&, R&, M& m) { return ParseRange(v, m.codecKind, 1, 15); }},
        {"--set", true,
         [](const std::string& v, H&, R&, M& m) { return testhost::AddNameValue(v, m.fields); }},
        {"--params-id", true,
         [](const std::string& v, H&, R&, M& m) {
             m.paramsId = v;
             m.hasParamsId = true;
             return !v.empty();
         }},
        {"--module", true, [](const std::string& v, H&, R& r, M&) { return ParseModule(v, r); }},
        {"--width", true,
         [](const std::string& v, H&, R& r, M&) { return ParseRange(v, r.width, 0, 32768); }},
        {"--height", true,
         [](const std::string& v, H&, R& r, M&) { return ParseRange(v, r.height, 0, 32768); }},
        {"--fps", true,
         [](const std::string& v, H&, R& r, M&) {
             return ParsePositiveFraction(v, r.fpsNum, r.fpsDen);
         }},
        {"--frames", true,
         [](const std::string& v, H&, R& r, M&) { return ParseInt(v, r.frames) && r.frames >= 0; }},
        {"--bpc", true,
         [](const std::string& v, H&, R& r, M&) {
             // Any value other than "16" stores 8, but only "8" and "16" are accepted.
             r.bitsPerComponent = v == "16" ? 16 : 8;
             return v == "8" || v == "16";
         }},
        {"--alpha", true, [](const std::string& v, H&, R& r, M&) { return ParseAlpha(v, r); }},
        {"--field", true,
         [](const std::string& v, H&, R& r, M&) {
             // Only "upper" stores 0 and anything else stores 1; only "upper" and "lower" are
             // accepted.
             r.field = v == "upper" ? 0 : 1;
             return v == "upper" || v == "lower";
         }},
        {"--par", true,
         [](const std::string& v, H&, R& r, M&) {
             std::int64_t n = 0, d = 0;
             if (!ParsePositiveFraction(v, n, d)) {
                 return false;
             }
             // ParsePositiveFraction has already kept both parts within these 32-bit fields.
             r.parNum = ae::int32(n);
             r.parDen = ae::uint32(d);
             return true;
         }},
        {"--audio", true,
         [](const std::string& v, H&, R& r, M&) { return ParseRange(v, r.audioChannels, 0, 64); }},
        {"--audio-rate", true,
         [](const std::string& v, H&, R& r, M&) {
             return ParseReal(v, r.audioRate) && r.audioRate > 0;
         }},
        {"--sample-size", true,
         [](const std::string& v, H&, R& r, M&) { return ParseRange(v, r.sampleSize, 0, 64); }},
        {"--sample-encoding", true,
         [](const std::string& v, H&, R& r, M&) {
             // Anything else stores signed, but only the three words are accepted.
             r.sampleEncoding = v == "unsigned" ? ae::kSoundUnsigned
                                : v == "float"  ? ae::kSoundFloat
                                                : ae::kSoundSigned;
             return v == "unsigned" || v == "signed" || v == "float";
         }},
        {"--sound", true,
         [](const std::string& v, H&, R& r, M&) {
             if (v == "interleaved") {
                 r.sound = SoundDelivery::Interleaved;
             } else if (v == "before") {
                 r.sound = SoundDelivery::Before;
             } else if (v == "after") {
                 r.sound = SoundDelivery::After;
             } else if (v == "none") {
                 r.sound = SoundDelivery::None;
             } else {
                 return false;
             }
             return true;
         }},
        {"--sound-fraction", true,
         [](const std::string& v, H&, R& r, M&) {
             // The share must lie in 0..1, both ends included.
             return ParseReal(v, r.soundFraction) && r.soundFraction >= 0 && r.soundFraction <= 1;
         }},
        {"--comp-start", true,
         [](const std::string& v, H&, R& r, M&) {
             r.compStart = v;
             return !v.empty();
         }},
        {"--work-area", true,
         [](const std::string& v, H&, R& r, M&) {
             const auto plus = v.find('+');
             // "START+DURATION" in frames, both non-negative: "10+48" starts at frame 10 and lasts
             // 48. Any failure leaves hasWorkArea false.
             r.hasWorkArea = plus != std::string::npos &&
                             ParseInt(std::string_view(v).substr(0, plus), r.workAreaStart) &&
                             ParseInt(std::string_view(v).substr(plus + 1), r.workAreaDuration) &&
                             r.workAreaStart >= 0 && r.workAreaDuration >= 0;
             return r.hasWorkArea;
         }},
        {"--detail", false, [](const std::string&, H&, R& r, M&) { return r.detail = true; }},
        {"--drop-frame", false,
         [](const std::string&, H&, R& r, M&) { return r.dropFrame = true; }},
        {"--comp-id", true,
         [](const std::string& v, H&, R& r, M&) {
             // "none" clears the id. Otherwise any 32-bit integer is taken; on failure hasCompId
             // is false and compId is 0.
             if (v == "none") {
                 r.hasCompId = false;
                 return true;
             }
             int id = 0;
             r.hasCompId = ParseRange(v, id, INT32_MIN, INT32_MAX);
             r.compId = id;
             return r.hasCompId;
         }},
        {"--project", true,
         [](const std::string& v, H&, R& r, M&) {
             // Unlike --out or --plugin, an empty project path is accepted.
             r.projectPath = v;
             return true;
         }},
        {"--render-engine", false,
         [](const std::string&, H& h, R&, M&) { return h.renderEngine = true; }},
        {"--ae-version", true,
         [](const std::string& v, H& h, R&, M&) {
             // "MAJOR.MINOR", for example "13.28", split at the first dot; both parts must lie in
             // 0..INT32_MAX.
             const auto dot = v.find('.');
             std::int64_t major = 0, minor = 0;
             if (dot == std::string::npos || !ParseInt(std::string_view(v).substr(0, dot), major) ||
                 !ParseInt(std::string_view(v).substr(dot + 1), minor) || major < 0 ||
                 major > INT32_MAX || minor < 0 || minor > INT32_MAX) {
                 return false;
             }
             h.majorVersion = ae::int32(major);
             h.minorVersion = ae::int32(minor);
             return true;
         }},
        {"--row-padding", true,
         [](const std::string& v, H&, R& r, M&) { return ParseRange(v, r.rowPadding, 0, 65536); }},
        {"--world-size", true,
         [](const std::string& v, H&, R& r, M&) {
             // "WxH", for example "640x360", each side 1..32768. The width is stored even when the
             // height then fails.
             const auto x = v.find('x');
             return x != std::string::npos && ParseRange(v.substr(0, x), r.worldWidth, 1, 32768) &&
                    ParseRange(v.substr(x + 1), r.worldHeight, 1, 32768);
         }},
        {"--cancel-after", true,
         [](const std::string& v, H&, R& r, M&) {
             return ParseRange(v, r.cancelAfter, 0, INT32_MAX);
         }},
        {"--fail", true,
         [](const std::string& v, H& h, R&, M&) { return h.failures.AddFailure(v); }},
        {"--refuse-suite", true,
         [](const std::string& v, H& h, R&, M&) { return h.failures.AddRefusedSuite(v); }},
    };
    return specs;
}

// Options of the host itself and of one output module's settings; every other option of the
// table is a render flag, which a queued item keeps.
bool IsHostOption(const std::string& name) {
    // These host options, the module options below and --module are kept out of renderArgs and
    // refused by ApplyRenderArgs. Every other table entry counts as a render flag.
    static const std::set<std::string> names = {"--plugin", "--fail", "--refuse-suite",
                                                "--render-engine", "--ae-version"};
    return names.count(name) != 0;
}
bool IsModuleOption(const std::string& name) {
    static const std::set<std::string> names = {"--out", "--container", "--codec", "--set",
                                                "--params-id"};
    return names.count(name) != 0;
}

// The pointer points into the static table, so it stays valid for the rest of the run.
const OptionSpec* FindOption(const std::string& name) {
    for (const auto& s : Options()) {
        if (name == s.name) {
            return &s;
        }
    }
    return nullptr;
}

// "settings", "describe", "update" or "options:ITEM:MODULE" (both 1-based).
bool IsReenterAction(const std::string& text) {
    // "options:2:1" gives item 2 and module 1. The colon search starts past the eight-character
    // "options:" prefix, and rfind at position 0 tests that the text starts with it.
    if (text == "settings" || text == "describe" || text == "update") {
        return true;
    }
    const auto colon = text.find(':', 8);
    int item = 0, module = 0;
    return text.rfind("options:", 0) == 0 && colon != std::string::npos &&
           ParseRange(text.substr(8, colon - 8), item, 1, INT32_MAX) &&
           ParseRange(text.substr(colon + 1), module, 1, INT32_MAX);
}

// "mov", "mp4" (one of ours, with the module settings given so far) or "FORMAT:INFO".
bool AddQueueModule(const std::string& text, const ModuleJob& settings, CommandLineJob& job) {
    // "mov" or "mp4" copies the module settings given so far with the container replaced. Later
    // module options then go to this copy. Any other text needs a non-empty FORMAT before its
    // first colon, is marked as not ours, and keeps the rest, colons included, as INFO.
    QueueModuleJob module;
    if (text == "mov" || text == "mp4") {
        module.module = settings;
        module.module.container = text;
    } else {
        const auto colon = text.find(':');
        if (colon == std::string::npos || colon == 0) {
            return false;
        }
        module.ours = false;
        module.format = text.substr(0, colon);
        module.info = text.substr(colon + 1);
    }
    job.queueModules.push_back(module);
    return true;
}

// The options only some jobs take; false when `arg` is not one of them for this job.
bool ApplyJobOption(const std::string& arg, const std::string& value, const ModuleJob& settings,
                    CommandLineJob& job, bool& valid) {
    // Returns true when arg is one of this kind's job options, with valid saying whether its value
    // was good. Returns false to pass the option on to the table. --queue is refused only for
    // register.
    const JobKind kind = job.kind;
    if (arg == "--queue" && kind != JobKind::Register) {
        job.queuePath = value;
        valid = !value.empty();
    } else if (arg == "--item" && (kind == JobKind::Options || kind == JobKind::Render)) {
        valid = ParseRange(value, job.item, 1, INT32_MAX);
    } else if (arg == "--module" && kind == JobKind::Options) {
        valid = ParseRange(value, job.module, 1, INT32_MAX);
    } else if (arg == "--module" && kind == JobKind::QueueAdd) {
        valid = AddQueueModule(value, settings, job);
    } else if (arg == "--comment" && kind == JobKind::QueueAdd) {
        job.comment = value;
        valid = true;
    } else if (arg == "--copies" && kind == JobKind::QueueAdd) {
        valid = ParseRange(value, job.copies, 1, 100000);
    } else if (arg == "--after-render" && kind == JobKind::Options) {
        // --after-render takes no value; TakesJobValue does not list it.
        job.afterRender = true;
        valid = true;
    } else if (arg == "--reenter" && (kind == JobKind::Options || kind == JobKind::Menu)) {
        job.reenter = value;
        valid = IsReenterAction(value);
    } else {
        return false;
    }
    return true;
}

// Consulted only for options missing from the table, so the job-only options consume their
// following argument.
bool TakesJobValue(const std::string& arg) {
    return arg == "--queue" || arg == "--item" || arg == "--module" || arg == "--comment" ||
           arg == "--copies" || arg == "--reenter";
}

// At most one bare word is accepted, and only after "queue" (add or show) or "menu" (settings,
// describe or update). Other verbs start with wordSeen true, so any bare word fails.
bool ReadJobWord(const std::string& word, CommandLineJob& job, bool& wordSeen) {
    if (wordSeen) {
        return false;
    }
    wordSeen = true;
    // QueueShow is only the kind "queue" starts with: "show" keeps it and "add" switches to
    // QueueAdd.
    if (job.kind == JobKind::QueueShow && (word == "add" || word == "show")) {
        job.kind = word == "add" ? JobKind::QueueAdd : JobKind::QueueShow;
        return true;
    }
    if (job.kind == JobKind::Menu &&
        (word == "settings" || word == "describe" || word == "update")) {
        job.menuCommand = word;
        return true;
    }
    return false;
}

// Checks the options each kind needs; register, help and a missing verb need none. A render needs
// either --out, or --queue together with --item.
bool CheckJob(const CommandLineJob& job, const ModuleJob& first, std::string& error) {
    switch (job.kind) {
    case JobKind::Render:
        if (job.queuePath.empty() && first.outputPath.empty()) {
            error = "render needs --out PATH, or --queue FILE --item I";
        } else if (!job.queuePath.empty() && job.item == 0) {
            error = "render --queue needs --item I";
        }
        break;
    case JobKind::QueueAdd:
    case JobKind::QueueShow:
        if (job.queuePath.empty()) {
            error = "queue needs --queue FILE, then add or show";
        }
        break;
    case JobKind::Options:
        if (job.queuePath.empty() || job.item == 0 || job.module == 0) {
            error = "options needs --queue FILE --item I --module M";
        }
        break;
    case JobKind::Menu:
        if (job.menuCommand.empty()) {
            error = "menu needs settings, describe or update";
        }
        break;
    default:
        break;
    }
    return error.empty();
}

} // namespace

// Replays a stored renderArgs list onto job. host and module are throwaway locals, so only render
// flags can take effect, and any other option is refused. A value-taking flag at the very end of
// the list gets "".
bool ApplyRenderArgs(const std::vector<std::string>& args, RenderJobOptions& job,
                     std::string& error) {
    AeHostOptions host;
    ModuleJob module;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const OptionSpec* spec = FindOption(args[i]);
        if (spec == nullptr || IsHostOption(args[i]) || IsModuleOption(args[i]) ||
            args[i] == "--module") {
            error = "not a render flag: " + args[i];
            return false;
        }
        const std::string value = spec->takesValue && i + 1 < args.size() ? args[++i] : "";
        if (!spec->apply(value, host, job, module)) {
            error = "bad value for " + std::string(spec->name) + ": " + value;
            return false;
        }
    }
    return true;
}

bool ParseCommandLine(int argc, char** argv, AeHostOptions& host, CommandLineJob& job,
                      std::string& error) {
    // The default path is set before the loop so that --plugin can replace it.
    host.pluginPath = ProgramFolder() + "TessavoxAE.so";
    int i = 1;
    bool wordSeen = true;
    // The verb is optional. When argv[1] is none of the verbs, --i and then ++i start the loop at
    // argv[1], and job.kind keeps whatever it held on entry.
    const std::string verb = i < argc ? argv[i] : "";
    if (verb == "register") {
        job.kind = JobKind::Register;
    } else if (verb == "render") {
        job.kind = JobKind::Render;
    } else if (verb == "queue") {
        job.kind = JobKind::QueueShow; // until the word after it says add
        wordSeen = false;
    } else if (verb == "options") {
        job.kind = JobKind::Options;
    } else if (verb == "menu") {
        job.kind = JobKind::Menu;
        wordSeen = false;
    } else {
        --i;
    }
    ++i;
    ModuleJob first;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // --help ends parsing at once with success, and any later arguments are never looked at.
        if (arg == "--help") {
            job.kind = JobKind::Help;
            return true;
        }
        // Any argument not starting with "--" has to be the job word.
        if (arg.rfind("--", 0) != 0) {
            if (!ReadJobWord(arg, job, wordSeen)) {
                error = "unexpected word " + arg;
                return false;
            }
            continue;
        }
        const OptionSpec* spec = FindOption(arg);
        // The table decides first; only options missing from it fall back to TakesJobValue. An
        // unknown option thus consumes nothing and is reported below.
        const bool takesValue = spec != nullptr ? spec->takesValue : TakesJobValue(arg);
        std::string value;
        if (takesValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        bool valid = false;
        // Job options are tried before the table, which is what gives --module its job meaning for
        // options and queue-add.
        if (ApplyJobOption(arg, value, first, job, valid)) {
            if (!valid) {
                error = "bad value for " + arg + ": " + value;
                return false;
            }
            continue;
        }
        if (spec == nullptr) {
            error = "unknown option " + arg;
            return false;
        }
        // Module settings after a --module of an item being queued are that module's.
        ModuleJob& target = job.kind == JobKind::QueueAdd && !job.queueModules.empty() &&
                                    job.queueModules.back().ours
                                ? job.queueModules.back().module
                                : first;
        // Host and render settings always go to host and job.render; only the module settings
        // follow target.
        if (!spec->apply(value, host, job.render, target)) {
            error = "bad value for " + arg + ": " + value;
            return false;
        }
        // Kept for the queued item, or added to a queued item's own when rendering it.
        if ((job.kind == JobKind::QueueAdd || job.kind == JobKind::Render) && !IsHostOption(arg) &&
            !IsModuleOption(arg) && arg != "--module") {
            // The value is recorded only for options that take one, so ApplyRenderArgs pairs every
            // flag with its value in the same way.
            job.renderArgs.push_back(arg);
            if (takesValue) {
                job.renderArgs.push_back(value);
            }
        }
    }
    // "queue" or "menu" given without its word.
    if (!wordSeen) {
        error = job.kind == JobKind::Menu ? "menu needs settings, describe or update"
                                          : "queue needs add or show";
        return false;
    }
    if (!CheckJob(job, first, error)) {
        return false;
    }
    // A direct render puts the first module's settings in front as module 1, ahead of any --module
    // C:N:PATH extras. A render from a queue does not use them.
    if (job.kind == JobKind::Render && job.queuePath.empty()) {
        job.render.modules.insert(job.render.modules.begin(), first);
    }
    // A queue-add without --module gets a single module built from the settings given, with the
    // other fields of a default QueueModuleJob.
    if (job.kind == JobKind::QueueAdd && job.queueModules.empty()) {
        QueueModuleJob module;
        module.module = first;
        job.queueModules.push_back(module);
    }
    return true;
}

// The text is built on every call because it includes the field names from
// testhost::RecordFieldNames.
std::string UsageText() {
    return "usage: tvx-ae-host render --out PATH [options]\n"
           "       tvx-ae-host register [--ae-version MAJOR.MINOR] [--fail ...]\n"
           "       tvx-ae-host queue --queue FILE add [render flags] [--module mov|mp4|FORMAT:INFO]"
           " [--comment TEXT] [--copies N]\n"
           "       tvx-ae-host queue --queue FILE show\n"
           "       tvx-ae-host render --queue FILE --item I [render flags]\n"
           "       tvx-ae-host options --queue FILE --item I --module M [--after-render] "
           "[--reenter ACTION]\n"
           "       tvx-ae-host menu settings|describe|update [--queue FILE] [--reenter ACTION]\n"
           "Loads the output module plug-in and drives it as After Effects would.\n"
           "  --plugin PATH            plug-in to load (default: TessavoxAE.so beside this "
           "program)\n"
           "The output module and its settings:\n"
           "  --out PATH               the output file the output module renders to\n"
           "  --container mov|mp4      the module: \"Tessavox .mov\" (default) or \".mp4\"\n"
           "  --codec N                codec kind 1..15 (7 ProRes 422 HQ, 8 ProRes 4444, 9 Hap, "
           "1 H.264, 3 H.265, 15 GIF)\n"
           "  --set FIELD=VALUE        any other setting (repeatable): " +
           testhost::RecordFieldNames() +
           "\n"
           "  --params-id ID           the settings as the desktop program's identifier\n"
           "  --module C:N:PATH        another output module of the item (container, codec, "
           "path)\n"
           "The output spec and the comp:\n"
           "  --width N --height N     frame size (default 320 x 180)\n"
           "  --fps N or N/D           frame rate (default 24), passed as 16.16\n"
           "  --frames N               frames to render (default: the work area's, else 24)\n"
           "  --bpc 8|16               bits per component of the worlds\n"
           "  --alpha straight|premul[:RRGGBB][,invert]   render with alpha, this label\n"
           "  --detail                 the picture carries fine grain (large encoded frames)\n"
           "  --field upper|lower      interlaced output\n"
           "  --par N/D                pixel aspect\n"
           "  --audio CHANNELS         sound channels, 0 for no sound (default 2)\n"
           "  --audio-rate HZ          sample rate (default 48000)\n"
           "  --sample-size 1|2|4      bytes per sample (default 2)\n"
           "  --sample-encoding unsigned|signed|float\n"
           "  --sound interleaved|before|after|none   when the sound chunks come\n"
           "  --sound-fraction F       deliver only this share of the sound\n"
           "  --comp-start HH:MM:SS:FF the comp's display start\n"
           "  --work-area START+DURATION   the comp's work area, in frames\n"
           "  --drop-frame             the comp shows drop-frame time code\n"
           "  --comp-id N|none         the comp's item id, or none\n"
           "  --project PATH           the project path the host reports (default: unsaved)\n"
           "The host:\n"
           "  --render-engine          run as the headless render engine\n"
           "  --ae-version MAJOR.MINOR the interface version given to the entry (default 13.28)\n"
           "  --row-padding BYTES      bytes after every row of the worlds\n"
           "  --world-size WxH         render worlds of this size\n"
           "  --cancel-after N         the user stops the render after N frames\n"
           "  --fail FUNCTION[@N][=CODE]   the Nth call of a host function fails\n"
           "  --refuse-suite NAME:VERSION  the basic suite refuses that suite\n"
           "The render queue (a file kept between runs, as a project keeps it):\n"
           "  --module mov|mp4         queue add: one of the item's Tessavox output modules; "
           "--out,\n"
           "                           --codec, --set, --params-id after it are its own (before "
           "any\n"
           "                           --module, every module's); without --module: one, "
           "--container's\n"
           "  --module FORMAT:INFO     queue add: another plug-in's output module, with these "
           "texts\n"
           "  --comment TEXT           queue add: the item's comment (UTF-8)\n"
           "  --copies N               queue add: the same item N times\n"
           "  --item I --module M      the item and output module (from 1) to work on\n"
           "  --after-render           options: render the item first\n"
           "  --reenter ACTION         while a dialog runs, the host's own events call: settings,"
           "\n"
           "                           describe, update or options:ITEM:MODULE\n";
}

} // namespace tvx::aehost
