#include "ffvantor/pipeline/HapQAlphaLines.h"

#include "ffvantor/pipeline/FfmpegLine.h"

#include <algorithm>
#include <charconv>

namespace tvx::ffvantor {
namespace {

constexpr std::string_view kCodecOptions[] = {"-c", "-codec", "-vcodec"};
// Options of the Hap encoder itself: the stand-in's encoder takes them.
constexpr std::string_view kHapOptions[] = {"-format", "-compressor", "-chunks"};
// The video filter chain: the last one given is the one ffmpeg runs.
constexpr std::string_view kFilterOptions[] = {"-vf", "-filter"};
// Other output options that change the pictures; no line of the sessions uses them.
constexpr std::string_view kUnsupportedPictureOptions[] = {"-filter_script", "-s", "-r", "-aspect"};
// Global options that build their own filter graph from the inputs.
constexpr std::string_view kGraphOptions[] = {"-filter_complex", "-lavfi",
                                              "-filter_complex_script"};

bool ReadSettings(const std::vector<LineOption>& hapOptions, hap::HapQAlphaSettings& settings,
                  std::string& error) {
    for (const LineOption& option : hapOptions) {
        const std::string& value = *option.value;
        if (option.Base() == "-compressor") {
            if (value == "snappy") {
                settings.compressor = hap::SecondStage::Snappy;
            } else if (value == "none") {
                settings.compressor = hap::SecondStage::None;
            } else {
                error = "-compressor must be snappy or none, not \"" + value + "\"";
                return false;
            }
        } else if (option.Base() == "-chunks") {
            int chunks = 0;
            const char* end = value.data() + value.size();
            const auto parsed = std::from_chars(value.data(), end, chunks);
            if (parsed.ec != std::errc() || parsed.ptr != end || chunks < 1 ||
                chunks > hap::kMaxChunks) {
                error = "-chunks must be a whole number from 1 to " +
                        std::to_string(hap::kMaxChunks) + ", not \"" + value + "\"";
                return false;
            }
            settings.chunks = chunks;
        }
    }
    return true;
}

// The first input's options become the demuxer's; "-f" names it. Options of ffmpeg's own
// reading loop have no meaning here.
bool ReadFrameInput(const LineFile& input, FrameInput& frames, std::string& error) {
    frames = FrameInput();
    frames.url = input.url == "-" ? "pipe:0" : input.url;
    for (const LineOption& option : input.options) {
        if (!option.value || !option.StreamSpecifier().empty()) {
            error = "the frames' input option " + option.name + " is not supported";
            return false;
        }
        if (option.name == "-f")
            frames.format = *option.value;
        else
            frames.options.emplace_back(option.name.substr(1), *option.value);
    }
    return true;
}

} // namespace

bool BuildHapQAlphaLines(const std::vector<std::string>& arguments, HapQAlphaLines& lines,
                         std::string& error) {
    FfmpegLine line;
    if (!ParseFfmpegLine(arguments, line, error))
        return false;
    if (line.inputs.empty() || line.outputs.size() != 1) {
        error = "the line must have its frames as an input and exactly one output";
        return false;
    }
    for (const LineOption& option : line.globalOptions) {
        if (IsOneOf(option.name, kGraphOptions)) {
            error = "a filter graph (" + option.name + ") cannot feed the Hap Q Alpha encoder";
            return false;
        }
    }
    lines = HapQAlphaLines();
    if (!ReadFrameInput(line.inputs.front(), lines.frames, error))
        return false;

    const LineFile& output = line.outputs.front();
    std::vector<LineOption> hapOptions, writerOptions;
    bool encoderNamed = false;
    for (const LineOption& option : output.options) {
        const bool video = option.NamesVideo();
        if (IsOneOf(option.Base(), kCodecOptions) && video && option.value == "hap") {
            writerOptions.push_back({option.name, "copy"});
            encoderNamed = true;
        } else if (IsOneOf(option.Base(), kHapOptions) && video) {
            hapOptions.push_back(option);
        } else if (IsOneOf(option.Base(), kFilterOptions) && video) {
            lines.filters = *option.value;
        } else if (IsOneOf(option.Base(), kUnsupportedPictureOptions) && video) {
            error = "the output option " + option.name + " is not supported";
            return false;
        } else if (option.Base() == "-pix_fmt" && video) {
            // The frames are handed to the encoder in the layouts it reads, whatever the line asks.
        } else {
            writerOptions.push_back(option);
        }
    }
    if (!encoderNamed) {
        error = "the line names no Hap encoder for its video";
        return false;
    }
    if (!ReadSettings(hapOptions, lines.settings, error))
        return false;
    // What stock ffmpeg would do with the filters and the stream's metadata if it could encode
    // Hap Q Alpha (as it does Hap Q) is what the stand-in must do, or refuse.
    if (const std::string filter = FilterChangingFrames(lines.filters); !filter.empty()) {
        error = "the video filter \"" + filter +
                "\" is not supported: ffvantor's own encoding runs only filters that hand on every "
                "frame at its time, as ffmpeg would (" +
                FramesKeepingFilters() + ")";
        return false;
    }
    if (const LineOption* mapping = StreamMetadataMapping(output)) {
        error = "the output option " + mapping->name + " is not supported";
        return false;
    }
    writerOptions.insert(writerOptions.begin(), EncoderTagOption(output, "hap"));
    lines.writerStage = WriterStageLine(line, writerOptions);
    return true;
}

} // namespace tvx::ffvantor
