/*
 * Builds one table of every tvx-ae-host command-line option and looks options up in it. Each row
 * pairs its usage text with a kind, a bitmask of the verbs that accept it, and an apply function
 * that writes the parsed value into the OptionTargets it is given: the host options, the render,
 * the module being set, the first module or the job. Small parsers here check compound values such
 * as alpha labels, extra output modules, re-entry actions and queued modules. FindOption matches a
 * name only for the given verb, while FindAnyOption ignores verbs, so the same name can appear in
 * several rows with different verb masks.
 */
#include "testhosts/aftereffects/AeHostOptionTable.h"

#include "testhosts/common/OptionValues.h"
#include "testhosts/common/RecordFields.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace tvx::aehost {

namespace {

using testhost::ParseInt;
using testhost::ParseIntInRange;
using testhost::ParseReal;

// "N" or "N/D", both positive.
bool ParsePositiveFraction(std::string_view text, std::int64_t& num, std::int64_t& den) {
    // Once the text parses as a fraction, both parts must be positive and fit in 32 bits;
    // "30000/1001" passes, while "0" and "24/0" fail.
    if (!testhost::ParseFraction(text, num, den)) {
        return false;
    }
    // The INT32_MAX bound lets --par narrow the parts to ae::int32 and ae::uint32 without losing
    // value.
    return num > 0 && den > 0 && num <= INT32_MAX && den <= INT32_MAX;
}

// "straight|premul[:RRGGBB][,invert]"
bool ParseAlpha(const std::string& text, RenderJobOptions& job) {
    // The suffixes are peeled from the right: ",invert" first, then ":RRGGBB", leaving the mode
    // word; "premul:FF8000,invert" gives inverted, colour "FF8000" and mode "premul".
    std::string rest = text;
    // Cleared first so that a repeated --alpha without ",invert" does not keep an earlier
    // inversion.
    job.alphaInverted = false;
    const auto comma = rest.find(',');
    if (comma != std::string::npos) {
        // Anything after the comma other than exactly "invert" rejects the whole value.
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
        // The colour must be exactly six characters, and the end-pointer check below requires
        // strtoul to consume all of them as hex digits.
        if (colour.size() != 6) {
            return false;
        }
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(colour.c_str(), &end, 16);
        if (end != colour.c_str() + 6) {
            return false;
        }
        // The channels are taken high byte first, so "FF8000" gives red 255, green 128 and blue 0,
        // with the fourth byte fixed at 255.
        job.matte = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
    }
    // Alpha is switched on only when every part of the value was accepted.
    job.alpha = true;
    return true;
}

// "CONTAINER:CODEC:PATH": another output module of the same item.
bool ParseModule(const std::string& text, RenderJobOptions& job) {
    // The second colon is searched for only after the first, and stays npos when there is no first
    // colon, so one check covers both cases. Everything after the second colon is the path, so the
    // path may itself contain colons: "mov:7:out.mov" gives container mov, codec 7 and path
    // out.mov.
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
    // The codec kind uses the same 1..15 range as --codec.
    if (!ParseIntInRange(text.substr(first + 1, second - first - 1), codec, 1, 15)) {
        return false;
    }
    module.codecKind = codec;
    module.outputPath = text.substr(second + 1);
    if (module.outputPath.empty()) {
        return false;
    }
    // Appended after any earlier --module; FinishRender later inserts the module built from the
    // top-level options ahead of these.
    job.modules.push_back(module);
    return true;
}

// "settings", "describe", "update" or "options:ITEM:MODULE" (both 1-based).
bool IsReenterAction(const std::string& text) {
    // These are the three plain actions; anything else must have the options:ITEM:MODULE form.
    if (text == "settings" || text == "describe" || text == "update") {
        return true;
    }
    // The search starts at 8, the length of "options:", so the colon found separates ITEM from
    // MODULE; "options:2:1" gives colon 9, item "2" and module "1". Text shorter than 8 gives npos
    // and fails.
    const auto colon = text.find(':', 8);
    int item = 0, module = 0;
    return text.rfind("options:", 0) == 0 && colon != std::string::npos &&
           ParseIntInRange(text.substr(8, colon - 8), item, 1, INT32_MAX) &&
           ParseIntInRange(text.substr(colon + 1), module, 1, INT32_MAX);
}

// "mov", "mp4" (one of ours, with the module settings given so far) or "FORMAT:INFO".
bool AddQueueModule(const std::string& text, const ModuleJob& settings, CommandLineJob& job) {
    QueueModuleJob module;
    // One of ours starts as a copy of the module settings given so far, with only its container
    // replaced. Module options that come later reach this entry, because ParseOptions routes them
    // to the last queued module whenever it is ours.
    if (text == "mov" || text == "mp4") {
        module.module = settings;
        module.module.container = text;
    } else {
        const auto colon = text.find(':');
        // A colon at index 0 would leave FORMAT empty, so it is rejected; INFO may be empty.
        if (colon == std::string::npos || colon == 0) {
            return false;
        }
        // Marking the entry as not ours makes later module options go to the first module instead
        // of to this entry.
        module.ours = false;
        module.format = text.substr(0, colon);
        module.info = text.substr(colon + 1);
    }
    job.queueModules.push_back(module);
    return true;
}

using H = AeHostOptions;
using R = RenderJobOptions;
using M = ModuleJob;
using Apply = bool (*)(const std::string&, H&, R&, M&);

// A heading of the usage over the rows after it; no lookup finds it.
AeOption Heading(const char* text) {
    // A heading has a null name, so both lookups skip it, and its verb mask of 0 and null apply
    // function are never used.
    return {{nullptr, nullptr, text}, OptionKind::Help, 0, nullptr};
}

// Row adapts a four-target function pointer to the OptionTargets callable every row stores;
// t.module is whichever module ParseOptions chose as the current one.
AeOption Row(testhost::OptionText text, OptionKind kind, unsigned verbs, Apply apply) {
    return {std::move(text), kind, verbs, [apply](const std::string& v, OptionTargets& t) {
                return apply(v, t.host, t.render, t.module);
            }};
}

// The host's own options.
AeOption HostOption(testhost::OptionText text, Apply apply) {
    // kAllVerbs makes the option valid after every verb.
    return Row(std::move(text), OptionKind::Host, kAllVerbs, apply);
}

// The settings of one output module, and the item's other output modules.
AeOption ModuleOption(testhost::OptionText text, Apply apply) {
    return Row(std::move(text), OptionKind::Module, kAllVerbs, apply);
}
// This overload narrows the verbs, which lets one --module spelling mean different things for
// different verbs.
AeOption ModuleOption(testhost::OptionText text, unsigned verbs, Apply apply) {
    return Row(std::move(text), OptionKind::Module, verbs, apply);
}

// The output spec, the comp and how the host renders it: what a queued item keeps.
AeOption RenderOption(testhost::OptionText text, Apply apply) {
    // Render rows are the ones ParseOptions records as raw words for render and queue add, so that
    // ApplyRenderArgs can replay them later for a queued item.
    return Row(std::move(text), OptionKind::Render, kAllVerbs, apply);
}

// The options of some jobs only.
AeOption JobOption(testhost::OptionText text, unsigned verbs,
                   std::function<bool(const std::string&, OptionTargets&)> apply) {
    // Job rows receive the whole OptionTargets because they write the job itself or read the first
    // module.
    return {std::move(text), OptionKind::Job, verbs, std::move(apply)};
}

} // namespace

const std::vector<AeOption>& OptionTable() {
    // Built once on first use, so the pointers the lookups return stay valid for the rest of the
    // program. Row order sets the order of the usage text and, for names that repeat, which row a
    // lookup finds first.
    static const std::vector<AeOption> table = {
        HostOption(
            {"--plugin", "PATH", "plug-in to load (default: TessavoxAE.so beside this program)"},
            [](const std::string& v, H& h, R&, M&) {
                h.pluginPath = v;
                // The value is stored even when it is empty, but an empty path reports a bad
                // value.
                return !v.empty();
            }),
        Heading("The output module and its settings:"),
        ModuleOption({"--out", "PATH", "the output file the output module renders to",
                      testhost::kNamesAFile},
                     [](const std::string& v, H&, R&, M& m) {
                         m.outputPath = v;
                         return !v.empty();
                     }),
        ModuleOption(
            {"--container", "mov|mp4", "the module: \"Tessavox .mov\" (default) or \".mp4\""},
            [](const std::string& v, H&, R&, M& m) {
                m.container = v;
                // The container is assigned before it is checked; a false return makes the caller
                // report the value as bad.
                return v == "mov" || v == "mp4";
            }),
        ModuleOption(
            {"--codec", "N",
             "codec kind 1..15 (7 ProRes 422 HQ, 8 ProRes 4444, 9 Hap, 1 H.264, 3 H.265, 15 GIF)"},
            [](const std::string& v, H&, R&, M& m) {
                // The codec kind accepts 1..15, the same range ParseModule enforces.
                return ParseIntInRange(v, m.codecKind, 1, 15);
            }),
        ModuleOption(
            {"--set", "FIELD=VALUE",
             "any other setting (repeatable): " + testhost::RecordFieldNames()},
            [](const std::string& v, H&, R&, M& m) { return testhost::AddNameValue(v, m.fields); }),
        ModuleOption({"--params-id", "ID", "the settings as the desktop program's identifier"},
                     [](const std::string& v, H&, R&, M& m) {
                         m.paramsId = v;
                         m.hasParamsId = true;
                         // An empty identifier is rejected, although hasParamsId has already been
                         // set.
                         return !v.empty();
                     }),
        ModuleOption({"--module", "C:N:PATH",
                      "another output module of the item (container, codec, path)",
                      testhost::kNamesAFile},
                     kAllVerbs & ~(Verb(JobKind::Options) | Verb(JobKind::QueueAdd)),
                     [](const std::string& v, H&, R& r, M&) { return ParseModule(v, r); }),
        Heading("The output spec and the comp:"),
        RenderOption({"--width", "N", "frame width (default 320)"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Zero is allowed here, up to 32768.
                         return ParseIntInRange(v, r.width, 0, 32768);
                     }),
        RenderOption({"--height", "N", "frame height (default 180)"},
                     [](const std::string& v, H&, R& r, M&) {
                         return ParseIntInRange(v, r.height, 0, 32768);
                     }),
        RenderOption({"--fps", "N or N/D", "frame rate (default 24), passed as 16.16"},
                     [](const std::string& v, H&, R& r, M&) {
                         // The rate is kept as a fraction here; turning it into 16.16 happens
                         // elsewhere.
                         return ParsePositiveFraction(v, r.fpsNum, r.fpsDen);
                     }),
        RenderOption({"--frames", "N", "frames to render (default: the work area's, else 24)"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Any non-negative count is allowed; its upper limit is whatever
                         // ParseInt's type can hold.
                         return ParseInt(v, r.frames) && r.frames >= 0;
                     }),
        RenderOption({"--bpc", "8|16", "bits per component of the worlds"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Any text other than "16" sets 8 bits, but only "8" or "16" is accepted
                         // as a value.
                         r.bitsPerComponent = v == "16" ? 16 : 8;
                         return v == "8" || v == "16";
                     }),
        RenderOption(
            {"--alpha", "straight|premul[:RRGGBB][,invert]", "render with alpha, this label"},
            [](const std::string& v, H&, R& r, M&) { return ParseAlpha(v, r); }),
        RenderOption({"--detail", nullptr, "the picture carries fine grain (large encoded frames)"},
                     [](const std::string&, H&, R& r, M&) { return r.detail = true; }),
        RenderOption({"--field", "upper|lower", "interlaced output"},
                     [](const std::string& v, H&, R& r, M&) {
                         // upper maps to 0 and lower to 1.
                         r.field = v == "upper" ? 0 : 1;
                         return v == "upper" || v == "lower";
                     }),
        RenderOption({"--par", "N/D", "pixel aspect"},
                     [](const std::string& v, H&, R& r, M&) {
                         std::int64_t n = 0, d = 0;
                         if (!ParsePositiveFraction(v, n, d)) {
                             return false;
                         }
                         // Both casts fit because ParsePositiveFraction has already bounded the
                         // parts to INT32_MAX.
                         r.parNum = ae::int32(n);
                         r.parDen = ae::uint32(d);
                         return true;
                     }),
        RenderOption({"--audio", "CHANNELS", "sound channels, 0 for no sound (default 2)"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Zero channels means a render with no sound.
                         return ParseIntInRange(v, r.audioChannels, 0, 64);
                     }),
        RenderOption({"--audio-rate", "HZ", "sample rate (default 48000)"},
                     [](const std::string& v, H&, R& r, M&) {
                         return ParseReal(v, r.audioRate) && r.audioRate > 0;
                     }),
        RenderOption({"--sample-size", "1|2|4", "bytes per sample (default 2)"},
                     [](const std::string& v, H&, R& r, M&) {
                         return ParseIntInRange(v, r.sampleSize, 0, 64);
                     }),
        RenderOption({"--sample-encoding", "unsigned|signed|float",
                      "how the samples are coded (default signed)"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Unrecognised text falls back to signed, but the check below rejects it.
                         r.sampleEncoding = v == "unsigned" ? ae::kSoundUnsigned
                                            : v == "float"  ? ae::kSoundFloat
                                                            : ae::kSoundSigned;
                         return v == "unsigned" || v == "signed" || v == "float";
                     }),
        RenderOption({"--sound", "interleaved|before|after|none", "when the sound chunks come"},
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
                     }),
        RenderOption({"--sound-fraction", "F", "deliver only this share of the sound"},
                     [](const std::string& v, H&, R& r, M&) {
                         // The share must lie between 0 and 1 inclusive.
                         return ParseReal(v, r.soundFraction) && r.soundFraction >= 0 &&
                                r.soundFraction <= 1;
                     }),
        RenderOption({"--comp-start", "HH:MM:SS:FF", "the comp's display start"},
                     [](const std::string& v, H&, R& r, M&) {
                         r.compStart = v;
                         return !v.empty();
                     }),
        RenderOption({"--work-area", "START+DURATION", "the comp's work area, in frames"},
                     [](const std::string& v, H&, R& r, M&) {
                         const auto plus = v.find('+');
                         // hasWorkArea is true only when every part checks out; "10+48" gives
                         // start 10 and duration 48, and a failed parse leaves hasWorkArea false.
                         r.hasWorkArea =
                             plus != std::string::npos &&
                             ParseInt(std::string_view(v).substr(0, plus), r.workAreaStart) &&
                             ParseInt(std::string_view(v).substr(plus + 1), r.workAreaDuration) &&
                             r.workAreaStart >= 0 && r.workAreaDuration >= 0;
                         return r.hasWorkArea;
                     }),
        RenderOption({"--drop-frame", nullptr, "the comp shows drop-frame time code"},
                     [](const std::string&, H&, R& r, M&) { return r.dropFrame = true; }),
        RenderOption({"--comp-id", "N|none", "the comp's item id, or none"},
                     [](const std::string& v, H&, R& r, M&) {
                         // "none" clears the comp id flag and leaves compId as it was.
                         if (v == "none") {
                             r.hasCompId = false;
                             return true;
                         }
                         int id = 0;
                         // Any 32-bit value is accepted, including a negative one.
                         r.hasCompId = ParseIntInRange(v, id, INT32_MIN, INT32_MAX);
                         r.compId = id;
                         return r.hasCompId;
                     }),
        RenderOption({"--project", "PATH", "the project path the host reports (default: unsaved)",
                      testhost::kNamesAFile},
                     [](const std::string& v, H&, R& r, M&) {
                         r.projectPath = v;
                         // Unlike --out, an empty project path is accepted.
                         return true;
                     }),
        Heading("The host:"),
        HostOption({"--render-engine", nullptr, "run as the headless render engine"},
                   [](const std::string&, H& h, R&, M&) { return h.renderEngine = true; }),
        HostOption({"--ae-version", "MAJOR.MINOR",
                    "the interface version given to the entry (default 13.28)"},
                   [](const std::string& v, H& h, R&, M&) {
                       // "13.28" splits at the first dot into major 13 and minor 28. Both are
                       // parsed as 64-bit values and then bounded so they fit ae::int32.
                       const auto dot = v.find('.');
                       std::int64_t major = 0, minor = 0;
                       if (dot == std::string::npos ||
                           !ParseInt(std::string_view(v).substr(0, dot), major) ||
                           !ParseInt(std::string_view(v).substr(dot + 1), minor) || major < 0 ||
                           major > INT32_MAX || minor < 0 || minor > INT32_MAX) {
                           return false;
                       }
                       h.majorVersion = ae::int32(major);
                       h.minorVersion = ae::int32(minor);
                       return true;
                   }),
        RenderOption({"--row-padding", "BYTES", "bytes after every row of the worlds"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Row padding may range from 0 to 65536 bytes.
                         return ParseIntInRange(v, r.rowPadding, 0, 65536);
                     }),
        RenderOption({"--world-size", "WxH", "render worlds of this size"},
                     [](const std::string& v, H&, R& r, M&) {
                         // "1920x1080" splits at the first 'x', and each side must be between 1
                         // and 32768.
                         const auto x = v.find('x');
                         return x != std::string::npos &&
                                ParseIntInRange(v.substr(0, x), r.worldWidth, 1, 32768) &&
                                ParseIntInRange(v.substr(x + 1), r.worldHeight, 1, 32768);
                     }),
        RenderOption({"--cancel-after", "N", "the user stops the render after N frames"},
                     [](const std::string& v, H&, R& r, M&) {
                         // Zero is allowed here.
                         return ParseIntInRange(v, r.cancelAfter, 0, INT32_MAX);
                     }),
        HostOption({"--fail", "FUNCTION[@N][=CODE]", "the Nth call of a host function fails"},
                   [](const std::string& v, H& h, R&, M&) { return h.failures.AddFailure(v); }),
        HostOption(
            {"--refuse-suite", "NAME:VERSION", "the basic suite refuses that suite"},
            [](const std::string& v, H& h, R&, M&) { return h.failures.AddRefusedSuite(v); }),
        Heading("The render queue (a file kept between runs, as a project keeps it):"),
        JobOption(
            {"--queue", "FILE", "the render queue's file"}, kAllVerbs & ~Verb(JobKind::Register),
            [](const std::string& v, OptionTargets& t) {
                // An empty queue path is rejected; the verb mask keeps --queue away from register.
                t.job.queuePath = v;
                return !v.empty();
            }),
        JobOption({"--module", "mov|mp4|FORMAT:INFO",
                   "queue add: one of the item's Tessavox output modules; --out,\n"
                   "--codec, --set, --params-id after it are its own (before any\n"
                   "--module, every module's); without --module: one, --container's;\n"
                   "FORMAT:INFO: another plug-in's output module, with these texts",
                   testhost::kNamesAFile},
                  Verb(JobKind::QueueAdd),
                  [](const std::string& v,
                     OptionTargets& t) { return AddQueueModule(v, t.first, t.job); }),
        JobOption(
            {"--comment", "TEXT", "queue add: the item's comment (UTF-8)"}, Verb(JobKind::QueueAdd),
            [](const std::string& v, OptionTargets& t) {
                t.job.comment = v;
                return true;
            }),
        JobOption({"--copies", "N", "queue add: the same item N times"}, Verb(JobKind::QueueAdd),
                  [](const std::string& v, OptionTargets& t) {
                      // The number of copies must lie between 1 and 100000.
                      return ParseIntInRange(v, t.job.copies, 1, 100000);
                  }),
        JobOption({"--item", "I", "options, render --queue: the item (from 1) to work on"},
                  Verb(JobKind::Options) | Verb(JobKind::Render),
                  [](const std::string& v, OptionTargets& t) {
                      // Item numbers start at 1, so 0 still means that no item was given, which
                      // FinishRender and FinishOptions test for.
                      return ParseIntInRange(v, t.job.item, 1, INT32_MAX);
                  }),
        JobOption({"--module", "M", "options: the item's output module (from 1) to work on"},
                  Verb(JobKind::Options),
                  [](const std::string& v,
                     OptionTargets& t) { return ParseIntInRange(v, t.job.module, 1, INT32_MAX); }),
        JobOption({"--after-render", nullptr, "options: render the item first"},
                  Verb(JobKind::Options),
                  [](const std::string&, OptionTargets& t) { return t.job.afterRender = true; }),
        JobOption({"--reenter", "ACTION",
                   "while a dialog runs, the host's own events call: settings,\n"
                   "describe, update or options:ITEM:MODULE"},
                  Verb(JobKind::Options) | Verb(JobKind::Menu),
                  [](const std::string& v, OptionTargets& t) {
                      t.job.reenter = v;
                      // The action is stored before it is checked, and IsReenterAction decides
                      // whether it is accepted.
                      return IsReenterAction(v);
                  }),
        AeOption{{"--help", nullptr, "print this help"},
                 OptionKind::Help,
                 kAllVerbs,
                 [](const std::string&, OptionTargets& t) {
                     // Switching the job to Help makes ParseOptions return at once and
                     // ParseCommandLine skip the verb's finish step.
                     t.job.kind = JobKind::Help;
                     return true;
                 }},
    };
    return table;
}

const AeOption* FindOption(const std::string& name, JobKind kind) {
    // "--module" has three rows: the module row for most verbs, the queue add row, and the options
    // row. Because their verb masks do not overlap, the verb alone picks one of them.
    for (const AeOption& option : OptionTable()) {
        if (option.text.name != nullptr && name == option.text.name &&
            (option.verbs & Verb(kind)) != 0) {
            return &option;
        }
    }
    return nullptr;
}

// Verbs are ignored here; ParseOptions uses this to decide whether an option takes the next word
// before checking that the verb allows it, and ApplyRenderArgs uses it to replay stored flags. For
// a repeated name this finds the first row only.
const AeOption* FindAnyOption(const std::string& name) {
    for (const AeOption& option : OptionTable()) {
        if (option.text.name != nullptr && name == option.text.name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace tvx::aehost
