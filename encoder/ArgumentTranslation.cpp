#include "encoder/ArgumentTranslation.h"

#include <algorithm>
#include <string_view>

namespace tvx::ffvantor {
namespace {

// Options of the custom build that stock ffmpeg lacks and that change nothing it can do.
constexpr std::string_view kDroppedWithValue[] = {"-adobe_compat", "-squish_stats", "-dxt_encoder"};
// Spherical metadata options: stock ffmpeg cannot write them, so they go with a warning.
constexpr std::string_view kVrOptions[] = {"-vr_video", "-vr_audio"};
// Options whose value names an encoder.
constexpr std::string_view kCodecOptions[] = {"-c", "-codec", "-vcodec", "-c:v", "-codec:v"};

template <size_t N> bool IsOneOf(std::string_view value, const std::string_view (&table)[N]) {
    return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

bool IsCodecOption(std::string_view option) {
    // Stream specifiers such as -c:v:0 name an encoder too.
    return IsOneOf(option, kCodecOptions) || option.starts_with("-c:v:") ||
           option.starts_with("-codec:v:");
}

} // namespace

Translation TranslateArguments(const std::vector<std::string>& arguments) {
    Translation result;
    bool vrDropped = false;
    bool hapEncoder = false;
    bool hapQAlpha = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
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
        if (IsOneOf(arg, kVrOptions) && hasValue) {
            ++i;
            vrDropped = true;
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
    if (vrDropped)
        result.warnings.push_back(
            "ffvantor: warning: VR options (-vr_video, -vr_audio) are not supported by this "
            "encoder and were ignored; the output carries no spherical metadata.");
    result.hapQAlpha = hapEncoder && hapQAlpha;
    return result;
}

} // namespace tvx::ffvantor
