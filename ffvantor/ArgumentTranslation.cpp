#include "ffvantor/ArgumentTranslation.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace tvx::ffvantor {
namespace {

// Options of the custom build that stock ffmpeg lacks and that change nothing it can do.
constexpr std::string_view kDroppedWithValue[] = {"-squish_stats", "-dxt_encoder"};
// Options whose value names an encoder.
constexpr std::string_view kCodecOptions[] = {"-c", "-codec", "-vcodec", "-c:v", "-codec:v"};

template <size_t N> bool IsOneOf(std::string_view value, const std::string_view (&table)[N]) {
    return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

// Options whose value is a video filter graph, and the input options naming the raw layout.
constexpr std::string_view kVideoFilterOptions[] = {"-vf", "-filter:v"};
constexpr std::string_view kInputPixelFormatOptions[] = {"-pixel_format", "-pix_fmt"};
// A scale filter told that its input is full range.
constexpr std::string_view kFullRangeInputs[] = {"in_range=full", "in_range=pc", "in_range=jpeg"};

// The value of `key` ("out_color_matrix=") among a filter's options, empty when absent.
std::string_view OptionValue(std::string_view filter, std::string_view key) {
    for (size_t at = filter.find(key); at != std::string_view::npos;
         at = filter.find(key, at + 1)) {
        if (at > 0 && filter[at - 1] != '=' && filter[at - 1] != ':')
            continue;
        const size_t start = at + key.size();
        return filter.substr(start, filter.find(':', start) - start);
    }
    return {};
}

// The custom build's "-adobe_compat 1": the host's 8-bit packed YUV frames are video range in the
// colours the output is tagged with. A scale filter that was written for RGB input ("full") must
// read them so, or it squeezes their range a second time (washed-out whites, weak colours) and
// converts colours they are already in.
std::string ReadHostYuvAsVideoRange(std::string_view filters) {
    std::string out;
    size_t start = 0;
    while (start <= filters.size()) {
        const size_t end = std::min(filters.find(',', start), filters.size());
        std::string filter(filters.substr(start, end - start));
        if (filter.starts_with("scale=")) {
            for (std::string_view full : kFullRangeInputs) {
                if (const size_t at = filter.find(full); at != std::string::npos)
                    filter.replace(at, full.size(), "in_range=tv");
            }
            const std::string_view matrix = OptionValue(filter, "out_color_matrix=");
            if (!matrix.empty() && OptionValue(filter, "in_color_matrix=").empty())
                filter += ":in_color_matrix=" + std::string(matrix);
        }
        out += (start == 0 ? "" : ",") + filter;
        start = end + 1;
    }
    return out;
}

// The colour description of the output's video, and setparams' name for each option.
constexpr std::pair<std::string_view, std::string_view> kColourOptions[] = {
    {"-color_range", "range"},
    {"-color_primaries", "color_primaries"},
    {"-color_trc", "color_trc"},
    {"-colorspace", "colorspace"}};

// setparams' name for a colour option ("-color_trc:v"), empty for any other option.
std::string_view ColourParameter(std::string_view option) {
    const std::string_view base = option.substr(0, option.find(':'));
    const std::string_view spec =
        base.size() < option.size() ? option.substr(base.size() + 1) : std::string_view();
    if (!spec.empty() && spec != "v" && !spec.starts_with("v:"))
        return {};
    for (const auto& [name, parameter] : kColourOptions) {
        if (base == name)
            return parameter;
    }
    return {};
}

// A value that can stand in a filter's option list as it is: a name or a number, nothing that
// would end the option or the filter.
bool IsPlainValue(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// ffmpeg 5.1's ProRes encoders write the frame's own colour description into every frame header
// and ffmpeg takes the stream's from the first frame, so the line's colour options reach neither:
// the frames say "unspecified" and a player that does not guess reads BT.709 pictures as BT.601.
// setparams at the end of the chain gives the frames the description the line asks for; the
// stand-in's own encoding runs the same chain, so both ways write the same frames.
bool NeedsFramesTagged(std::string_view encoder) {
    return encoder.starts_with("prores");
}

bool IsCodecOption(std::string_view option) {
    // Stream specifiers such as -c:v:0 name an encoder too.
    return IsOneOf(option, kCodecOptions) || option.starts_with("-c:v:") ||
           option.starts_with("-codec:v:");
}

} // namespace

Translation TranslateArguments(const std::vector<std::string>& arguments) {
    Translation result;
    bool hapEncoder = false;
    bool hapQAlpha = false;
    bool adobeCompat = false;
    bool seenInput = false;
    bool yuyvInput = false;
    bool taggedEncoder = false;
    size_t afterEncoder = 0; // position in result.arguments behind the video encoder's name
    std::string colourParameters;
    std::vector<size_t> filterValues; // positions in result.arguments
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "-adobe_compat" && hasValue) {
            adobeCompat = arguments[++i] == "1";
            continue;
        }
        if (arg == "-i")
            seenInput = true;
        if (!seenInput && IsOneOf(arg, kInputPixelFormatOptions) && hasValue)
            yuyvInput = arguments[i + 1] == "yuyv422";
        if (IsOneOf(arg, kVideoFilterOptions) && hasValue)
            filterValues.push_back(result.arguments.size() + 1);
        if (arg == "-ffreport" && hasValue) {
            result.reportSetting = arguments[++i];
            result.hasReport = true;
            continue;
        }
        if (arg == "-disable_avx512") {
            result.arguments.push_back("-cpuflags");
            result.arguments.push_back("-avx512");
            continue;
        }
        if (IsOneOf(arg, kDroppedWithValue) && hasValue) {
            ++i;
            continue;
        }
        if (IsCodecOption(arg) && hasValue) {
            const std::string& codec = arguments[++i];
            hapEncoder = codec == "hap_tvx";
            result.arguments.push_back(arg);
            result.arguments.push_back(hapEncoder ? "hap" : codec);
            taggedEncoder = NeedsFramesTagged(codec);
            afterEncoder = result.arguments.size();
            continue;
        }
        if (const std::string_view parameter = ColourParameter(arg);
            seenInput && !parameter.empty() && hasValue && IsPlainValue(arguments[i + 1])) {
            colourParameters += (colourParameters.empty() ? "setparams=" : ":") +
                                std::string(parameter) + "=" + arguments[i + 1];
        }
        if (arg == "-format" && hasValue && arguments[i + 1] == "hap_q_alpha")
            hapQAlpha = true;
        result.arguments.push_back(arg);
    }
    if (adobeCompat && yuyvInput) {
        for (size_t at : filterValues)
            result.arguments[at] = ReadHostYuvAsVideoRange(result.arguments[at]);
    }
    if (taggedEncoder && !colourParameters.empty()) {
        for (size_t at : filterValues) {
            std::string& chain = result.arguments[at];
            chain += (chain.empty() ? "" : ",") + colourParameters;
        }
        if (filterValues.empty()) {
            result.arguments.insert(result.arguments.begin() + std::ptrdiff_t(afterEncoder),
                                    {"-vf", colourParameters});
        }
    }
    result.hapQAlpha = hapEncoder && hapQAlpha;
    return result;
}

} // namespace tvx::ffvantor
