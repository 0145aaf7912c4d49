#include "encoder/ArgumentTranslation.h"

#include <algorithm>
#include <string_view>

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
            continue;
        }
        if (arg == "-format" && hasValue && arguments[i + 1] == "hap_q_alpha")
            hapQAlpha = true;
        result.arguments.push_back(arg);
    }
    if (adobeCompat && yuyvInput) {
        for (size_t at : filterValues)
            result.arguments[at] = ReadHostYuvAsVideoRange(result.arguments[at]);
    }
    result.hapQAlpha = hapEncoder && hapQAlpha;
    return result;
}

} // namespace tvx::ffvantor
