/*
 * Takes the -vr_video and -vr_audio options out of an ffmpeg command line, checking each value
 * against fixed tables of keys and allowed values, and records a -metadata adobe_alpha tag while
 * leaving that option for ffmpeg. ReadMetadataArguments walks the arguments once. If any metadata
 * was asked for, it then requires the last remaining argument to be a .mov or .mp4 output, and for
 * .mp4 it drops the alpha tag with a warning. Each refusal returns at once, with the error
 * prefixed and the argument list only partly built.
 */
#include "ffvantor/MetadataArguments.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>

namespace tvx::ffvantor {
namespace {

constexpr std::string_view kErrorPrefix = "ffvantor: error: ";
constexpr std::string_view kAlphaKey = "adobe_alpha=";

// The values the session writes for each key of "-vr_video" and "-vr_audio"; anything else is
// refused, so that a line meant for another encoder build never produces wrong metadata.
struct KeyValues {
    std::string_view key;
    std::vector<std::string_view> values;
    // A required key missing from the value refuses the whole option.
    bool required;
};

// Example: "projection=equirectangular:stereo_layout=mono:v2=1:v1=0" passes. Table order is the
// order keys are listed in the unknown-key message.
const std::vector<KeyValues> kVideoKeys = {
    {"projection", {"equirectangular"}, true},
    {"stereo_layout", {"mono", "left-right", "top-bottom"}, true},
    {"h_fov", {"180"}, false},
    {"v2", {"0", "1"}, true},
    {"v1", {"0", "1"}, true},
};

const std::vector<KeyValues> kAudioKeys = {
    {"type", {"periphonic"}, true},
    {"channel_map", {"0,1,2,3", "0,1,3,2"}, true},
};

std::string Joined(const std::vector<std::string_view>& words, std::string_view separator) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty())
            text += separator;
        text += word;
    }
    return text;
}

// Reads "key=value:key=value" against a table; the keys found, or nullopt with the reason.
std::optional<std::map<std::string, std::string>> ReadKeyValues(std::string_view option,
                                                                std::string_view text,
                                                                const std::vector<KeyValues>& table,
                                                                std::string& error) {
    std::map<std::string, std::string> found;
    size_t start = 0;
    // The loop runs while start <= size, so an empty text or a trailing ':' yields an empty entry,
    // which is refused; "a=b:" (size 4) ends its first entry at 3, then reads the empty entry at 4
    // and fails.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(':', start), text.size());
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        // Only the first '=' splits, so "v1=1=2" gives key "v1" and value "1=2", which no table
        // allows.
        const size_t equals = entry.find('=');
        if (entry.empty() || equals == std::string_view::npos) {
            error = std::string(option) + ": '" + std::string(entry) +
                    "' is not of the form key=value (in '" + std::string(text) + "')";
            return std::nullopt;
        }
        const std::string key(entry.substr(0, equals));
        const std::string value(entry.substr(equals + 1));
        const auto known = std::find_if(table.begin(), table.end(),
                                        [&](const KeyValues& row) { return row.key == key; });
        if (known == table.end()) {
            std::vector<std::string_view> keys;
            for (const KeyValues& row : table)
                keys.push_back(row.key);
            error = std::string(option) + ": unknown key '" + key + "' (this encoder knows " +
                    Joined(keys, ", ") + ")";
            return std::nullopt;
        }
        if (std::find(known->values.begin(), known->values.end(), value) == known->values.end()) {
            error = std::string(option) + ": " + key + "=" + value + " is not supported (" + key +
                    " may be " + Joined(known->values, " or ") + ")";
            return std::nullopt;
        }
        // A key repeated with the same value is still refused.
        if (!found.emplace(key, value).second) {
            error = std::string(option) + ": " + key + " is given twice";
            return std::nullopt;
        }
    }
    // Runs only after every entry has passed, so a bad entry is reported before a missing key.
    for (const KeyValues& row : table) {
        if (row.required && !found.count(std::string(row.key))) {
            error = std::string(option) + ": " + std::string(row.key) + " is missing";
            return std::nullopt;
        }
    }
    return found;
}

std::optional<SphericalVideo> ReadVideo(std::string_view text, std::string& error) {
    const auto keys = ReadKeyValues("-vr_video", text, kVideoKeys, error);
    if (!keys)
        return std::nullopt;
    SphericalVideo video;
    const std::string& layout = keys->at("stereo_layout");
    // The table admits only these three layouts, so the fallback can only be "mono".
    video.layout = layout == "left-right"   ? StereoLayout::LeftRight
                   : layout == "top-bottom" ? StereoLayout::TopBottom
                                            : StereoLayout::Mono;
    // h_fov has a single allowed value, "180", so its presence alone means a half sphere.
    video.halfSphere = keys->count("h_fov") > 0;
    video.version1 = keys->at("v1") == "1";
    video.version2 = keys->at("v2") == "1";
    // For example "v2=0:v1=0" passes the table but is refused here.
    if (!video.version1 && !video.version2) {
        error = "-vr_video: v1=0 and v2=0 leave nothing to write";
        return std::nullopt;
    }
    if (video.halfSphere && video.version1) {
        error = "-vr_video: h_fov=180 is written in the version 2 boxes only (v2=1:v1=0)";
        return std::nullopt;
    }
    return video;
}

std::optional<SpatialAudio> ReadAudio(std::string_view text, std::string& error) {
    const auto keys = ReadKeyValues("-vr_audio", text, kAudioKeys, error);
    if (!keys)
        return std::nullopt;
    SpatialAudio audio;
    // Only the swapped map is set; "0,1,2,3" leaves the SpatialAudio default.
    if (keys->at("channel_map") == "0,1,3,2")
        audio.channelMap = {0, 1, 3, 2};
    return audio;
}

// Example: "/out/clip.MOV" gives "mov"; "/a.b/clip" gives "" because the last dot comes before the
// last slash; "clip." gives "".
std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Takes the reading by value, so callers move it in and get it back with the prefixed error.
MetadataArguments Refuse(MetadataArguments reading, const std::string& why) {
    reading.error = std::string(kErrorPrefix) + why;
    return reading;
}

} // namespace

MetadataArguments ReadMetadataArguments(const std::vector<std::string>& arguments) {
    MetadataArguments reading;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool isVideo = arg == "-vr_video";
        if (isVideo || arg == "-vr_audio") {
            // An option that is the last argument has no value and refuses the line.
            if (i + 1 == arguments.size())
                return Refuse(std::move(reading), arg + " needs a value");
            const std::string& value = arguments[++i];
            std::string why;
            // As with every ffmpeg option, a later one overrides an earlier one.
            if (isVideo) {
                reading.metadata.video = ReadVideo(value, why);
                if (!reading.metadata.video)
                    return Refuse(std::move(reading), why);
            } else {
                reading.metadata.audio = ReadAudio(value, why);
                if (!reading.metadata.audio)
                    return Refuse(std::move(reading), why);
            }
            // Neither the VR option nor its value reaches ffmpeg's arguments.
            continue;
        }
        reading.arguments.push_back(arg);
        if (arg == "-metadata" && i + 1 < arguments.size()) {
            // ffmpeg gets the option too: it keeps the key in its own records but
            // writes nothing of it into a QuickTime file.
            const std::string& value = arguments[++i];
            reading.arguments.push_back(value);
            // rfind from position 0 is a prefix test: only values starting with "adobe_alpha="
            // count.
            if (value.rfind(kAlphaKey, 0) == 0) {
                const std::string tag = value.substr(kAlphaKey.size());
                // An empty value removes a key in ffmpeg; here it leaves nothing to write.
                if (tag.empty())
                    reading.metadata.alphaTag.reset();
                else
                    reading.metadata.alphaTag = tag;
            }
        }
    }
    // With nothing to write, the line goes back without any check of its output.
    if (reading.metadata.Empty())
        return reading;

    // The output is taken to be the last argument kept; one starting with '-' is an option, not a
    // file.
    const std::string output = reading.arguments.empty() ? "" : reading.arguments.back();
    if (output.empty() || output[0] == '-')
        return Refuse(std::move(reading),
                      "the VR metadata and the alpha tag need an output file as the last "
                      "argument");
    const std::string extension = LowerExtension(output);
    if (extension != "mov" && extension != "mp4")
        return Refuse(std::move(reading),
                      "the VR metadata and the alpha tag can be written into .mov and .mp4 files "
                      "only, not into '" +
                          output + "'");
    if (extension == "mp4" && reading.metadata.alphaTag) {
        reading.warnings.push_back("ffvantor: warning: the alpha tag (adobe_alpha) is written into "
                                   ".mov files only; '" +
                                   output + "' does not get it.");
        reading.metadata.alphaTag.reset();
    }
    // Dropping the tag from an .mp4 can leave nothing to write, and then outputPath stays empty.
    if (!reading.metadata.Empty())
        reading.outputPath = output;
    return reading;
}

} // namespace tvx::ffvantor
