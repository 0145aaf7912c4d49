#include "ffvantor/pipeline/FfmpegLine.h"

#include <algorithm>

extern "C" {
#include <libavcodec/version.h>
}

namespace tvx::ffvantor {
namespace {

struct KnownOption {
    std::string_view name; // without the dash
    bool takesValue;
};

// ffmpeg's options that act on the whole run wherever they stand.
constexpr KnownOption kGlobalOptions[] = {
    {"y", false},
    {"n", false},
    {"stdin", false},
    {"nostdin", false},
    {"stats", false},
    {"nostats", false},
    {"stats_period", true},
    {"progress", true},
    {"benchmark", false},
    {"benchmark_all", false},
    {"timelimit", true},
    {"dump", false},
    {"hex", false},
    {"hide_banner", false},
    {"loglevel", true},
    {"v", true},
    {"report", false},
    {"max_alloc", true},
    {"cpuflags", true},
    {"cpucount", true},
    {"filter_threads", true},
    {"filter_complex", true},
    {"filter_complex_threads", true},
    {"filter_complex_script", true},
    {"lavfi", true},
    {"vsync", true},
    {"frame_drop_threshold", true},
    {"async", true},
    {"adrift_threshold", true},
    {"copyts", false},
    {"start_at_zero", false},
    {"copytb", true},
    {"dts_delta_threshold", true},
    {"dts_error_threshold", true},
    {"xerror", false},
    {"abort_on", true},
    {"debug_ts", false},
    {"max_error_rate", true},
    {"qphist", false},
    {"vstats", false},
    {"vstats_file", true},
    {"vstats_version", true},
    {"sdp_file", true},
    {"init_hw_device", true},
    {"filter_hw_device", true},
    {"ignore_unknown", false},
    {"copy_unknown", false},
    {"recast_media", false},
    {"auto_conversion_filters", false},
    {"noauto_conversion_filters", false},
};

// Options of one file that take no value; every other option of a file takes one (codec,
// format and filter options always do).
constexpr std::string_view kFileFlags[] = {
    "an",
    "vn",
    "sn",
    "dn",
    "re",
    "shortest",
    "accurate_seek",
    "noaccurate_seek",
    "copyinkf",
    "autorotate",
    "noautorotate",
    "autoscale",
    "noautoscale",
    "bitexact",
    "fix_sub_duration",
    "find_stream_info",
    "nofind_stream_info",
};

const KnownOption* FindGlobal(std::string_view name) {
    for (const KnownOption& option : kGlobalOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool IsFileFlag(std::string_view base) {
    return std::find(std::begin(kFileFlags), std::end(kFileFlags), base) != std::end(kFileFlags);
}

bool IsOption(const std::string& token) {
    return token.size() > 1 && token[0] == '-';
}

// Filters that hand on each frame they get, once and with its time (FilterChangingFrames).
constexpr std::string_view kFramesKeepingFilters[] = {"null",      "copy",     "format", "scale",
                                                      "setparams", "setfield", "setsar", "setdar",
                                                      "vflip",     "hflip",    "crop"};

// The filters of one plain chain, as ffmpeg's parser splits it: at commas outside quotes and not
// escaped. False when the text is more than one plain chain (labels, several chains).
bool SplitChain(std::string_view chain, std::vector<std::string>& filters) {
    filters.assign(1, std::string());
    bool quoted = false;
    for (size_t i = 0; i < chain.size(); ++i) {
        const char c = chain[i];
        if (c == '\\' && i + 1 < chain.size()) {
            filters.back() += chain.substr(i, 2);
            ++i;
            continue;
        }
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == ';' || c == '['))
            return false;
        if (!quoted && c == ',')
            filters.emplace_back();
        else
            filters.back() += c;
    }
    return true;
}

// A filter's name: what comes before its options and any instance name ("scale@first=...").
std::string_view FilterName(std::string_view filter) {
    const size_t first = filter.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos)
        return {};
    filter.remove_prefix(first);
    filter = filter.substr(0, filter.find_first_of("=@ \t\n\r"));
    return filter;
}

// Whether flag text as ffmpeg evaluates it ("+genpts+bitexact", "-bitexact") leaves the bit-exact
// flag set, starting from `set`: a name with + adds it, with - takes it away, alone sets the flags
// to it.
bool FlagsLeaveBitExact(std::string_view flags, bool set) {
    size_t at = 0;
    while (at < flags.size()) {
        const char sign = flags[at] == '+' || flags[at] == '-' ? flags[at++] : 0;
        const size_t end = std::min(flags.find_first_of("+-", at), flags.size());
        const bool named = flags.substr(at, end - at) == "bitexact";
        if (sign == '+')
            set = set || named;
        else if (sign == '-')
            set = set && !named;
        else
            set = named;
        at = end;
    }
    return set;
}

} // namespace

std::string_view LineOption::Base() const {
    const std::string_view whole = name;
    return whole.substr(0, whole.find(':'));
}

std::string_view LineOption::StreamSpecifier() const {
    const size_t colon = name.find(':');
    return colon == std::string::npos ? std::string_view()
                                      : std::string_view(name).substr(colon + 1);
}

bool LineOption::NamesVideo() const {
    const std::string_view spec = StreamSpecifier();
    return spec.empty() || spec == "v" || spec.starts_with("v:");
}

bool ParseFfmpegLine(const std::vector<std::string>& arguments, FfmpegLine& line,
                     std::string& error) {
    line = FfmpegLine();
    std::vector<LineOption> pending;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& token = arguments[i];
        if (!IsOption(token)) {
            line.outputs.push_back({std::move(pending), token});
            pending.clear();
            continue;
        }
        LineOption option{token, std::nullopt};
        const std::string_view bare = std::string_view(token).substr(1);
        const KnownOption* global = FindGlobal(bare);
        const bool takesValue = global ? global->takesValue : !IsFileFlag(option.Base().substr(1));
        if (takesValue) {
            if (i + 1 >= arguments.size()) {
                error = "the option " + token + " has no value";
                return false;
            }
            option.value = arguments[++i];
        }
        if (token == "-i") {
            line.inputs.push_back({std::move(pending), *option.value});
            pending.clear();
        } else if (global) {
            line.globalOptions.push_back(std::move(option));
        } else {
            pending.push_back(std::move(option));
        }
    }
    if (!pending.empty()) {
        error = "the options from " + pending.front().name + " on belong to no output";
        return false;
    }
    return true;
}

std::string FilterChangingFrames(std::string_view chain) {
    if (chain.empty())
        return {};
    std::vector<std::string> filters;
    if (!SplitChain(chain, filters))
        return std::string(chain);
    for (const std::string& filter : filters) {
        if (!IsOneOf(FilterName(filter), kFramesKeepingFilters))
            return filter;
    }
    return {};
}

std::string FramesKeepingFilters() {
    std::string names;
    for (const std::string_view name : kFramesKeepingFilters)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

LineOption EncoderTagOption(const LineFile& output, std::string_view encoder) {
    // As ffmpeg decides it: the format's flags from the last -fflags alone, the encoder's from
    // -bitexact and then the last -flags.
    const std::string* formatFlags = nullptr;
    const std::string* codecFlags = nullptr;
    bool codecBitExact = false;
    for (const LineOption& option : output.options) {
        if (option.Base() == "-bitexact" && option.NamesVideo())
            codecBitExact = true;
        else if (option.Base() == "-fflags" && option.value)
            formatFlags = &*option.value;
        else if (option.Base() == "-flags" && option.NamesVideo() && option.value)
            codecFlags = &*option.value;
    }
    const bool formatBitExact = formatFlags && FlagsLeaveBitExact(*formatFlags, false);
    if (codecFlags)
        codecBitExact = FlagsLeaveBitExact(*codecFlags, codecBitExact);
    const std::string version = formatBitExact || codecBitExact ? "Lavc" : LIBAVCODEC_IDENT;
    return {"-metadata:s:v", "encoder=" + version + " " + std::string(encoder)};
}

const LineOption* StreamMetadataMapping(const LineFile& output) {
    for (const LineOption& option : output.options) {
        if (option.Base() == "-map_metadata" && option.StreamSpecifier().starts_with("s"))
            return &option;
    }
    return nullptr;
}

void AppendOptions(std::vector<std::string>& out, const std::vector<LineOption>& options) {
    for (const LineOption& option : options) {
        out.push_back(option.name);
        if (option.value)
            out.push_back(*option.value);
    }
}

std::vector<std::string> WriterStageLine(const FfmpegLine& line,
                                         const std::vector<LineOption>& outputOptions) {
    std::vector<std::string> out;
    AppendOptions(out, line.globalOptions);
    // An input that breaks off is an error that ends the writer stage without finishing the
    // output (ffvantor went without ending the hand-over), not an end of input to finish on.
    out.push_back("-xerror");
    out.insert(out.end(), {"-f", "mov", "-i", "pipe:0"});
    for (size_t i = 1; i < line.inputs.size(); ++i) {
        AppendOptions(out, line.inputs[i].options);
        out.insert(out.end(), {"-i", line.inputs[i].url});
    }
    // The movie between the stages names its track's handler; raw frames name none, and the
    // output's time-code track takes its handler name from the video's when there is one.
    out.insert(out.end(), {"-metadata:s:v", "handler_name="});
    AppendOptions(out, outputOptions);
    out.push_back(line.outputs.front().url);
    return out;
}

} // namespace tvx::ffvantor
