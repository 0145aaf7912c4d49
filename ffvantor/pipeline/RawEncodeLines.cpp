#include "ffvantor/pipeline/RawEncodeLines.h"

#include "ffvantor/pipeline/FfmpegLine.h"

namespace tvx::ffvantor {
namespace {

// The encoders whose frames the stand-in makes itself: every frame a key frame, no global header,
// nothing the muxer must know beyond what a QuickTime movie carries.
constexpr std::string_view kEncoders[] = {"prores_ks", "hap"};
constexpr std::string_view kCodecOptions[] = {"-c", "-codec", "-vcodec"};

// Global options that change nothing in how the video is encoded; the writer stage gets them.
constexpr std::string_view kQuietGlobals[] = {
    "-y",           "-n",     "-nostdin",   "-stdin",
    "-hide_banner", "-stats", "-nostats",   "-stats_period",
    "-loglevel",    "-v",     "-benchmark", "-cpuflags"};

// Output options of the video encoder alone (handed to it as ffmpeg does), and of the pictures.
constexpr std::string_view kEncoderOptions[] = {"-profile",    "-vendor",      "-quant_mat",
                                                "-alpha_bits", "-bits_per_mb", "-mbs_per_slice",
                                                "-format",     "-compressor",  "-chunks"};
constexpr std::string_view kQualityOptions[] = {"-q", "-qscale"};
constexpr std::string_view kFilterOptions[] = {"-vf", "-filter"};
// Colour options reach the encoder (it writes them into every frame) and, as today, the copied
// video and the audio in the writer stage (where they set the stream's description).
constexpr std::string_view kColourOptions[] = {"-color_range", "-color_primaries", "-color_trc",
                                               "-colorspace"};
// Output options that touch no video stream: the writer stage's own. (-shortest is not among
// them: the writer stage, copying video that is all there, ends such an output frames away from
// where stock ffmpeg, encoding it, does.)
constexpr std::string_view kWriterOptions[] = {
    "-metadata", "-map", "-map_metadata", "-map_chapters",   "-movflags",
    "-timecode", "-f",   "-write_tmcd",   "-acodec",         "-ab",
    "-ar",       "-ac",  "-sample_fmt",   "-channel_layout", "-af",
    "-an"};

bool NamesAudio(const LineOption& option) {
    const std::string_view spec = option.StreamSpecifier();
    return spec == "a" || spec.starts_with("a:");
}

bool ReadRawInput(const LineFile& input, RawVideoInput& frames) {
    if (input.url != "-" && input.url != "pipe:0" && input.url != "pipe:")
        return false;
    bool raw = false;
    for (const LineOption& option : input.options) {
        if (!option.value)
            return false;
        if (option.name == "-f")
            raw = *option.value == "rawvideo";
        else if (option.name == "-video_size")
            frames.videoSize = *option.value;
        else if (option.name == "-pixel_format")
            frames.pixelFormat = *option.value;
        else if (option.name == "-framerate")
            frames.frameRate = *option.value;
        else
            return false;
    }
    return raw && !frames.videoSize.empty();
}

} // namespace

bool BuildRawEncodeLines(const std::vector<std::string>& arguments, RawEncodeLines& lines,
                         std::string* unlikeStock) {
    FfmpegLine line;
    std::string error;
    if (!ParseFfmpegLine(arguments, line, error) || line.inputs.empty() || line.outputs.size() != 1)
        return false;
    lines = RawEncodeLines();
    for (const LineOption& option : line.globalOptions) {
        if (!IsOneOf(option.name, kQuietGlobals))
            return false;
        if (option.name == "-cpuflags")
            lines.cpuFlags = *option.value;
    }
    if (!ReadRawInput(line.inputs.front(), lines.frames))
        return false;
    const LineFile& output = line.outputs.front();

    std::vector<LineOption> writerOptions;
    for (const LineOption& option : output.options) {
        const std::string_view base = option.Base();
        const bool video = option.NamesVideo() && option.value.has_value();
        if (NamesAudio(option) || IsOneOf(base, kWriterOptions)) {
            writerOptions.push_back(option);
        } else if (video && IsOneOf(base, kCodecOptions) && !option.StreamSpecifier().empty()) {
            if (!IsOneOf(*option.value, kEncoders))
                return false;
            lines.encoder = *option.value;
            writerOptions.push_back({option.name, "copy"});
        } else if (video && IsOneOf(base, kEncoderOptions)) {
            lines.encoderOptions.emplace_back(base.substr(1), *option.value);
        } else if (video && IsOneOf(base, kColourOptions)) {
            lines.encoderOptions.emplace_back(base.substr(1), *option.value);
            writerOptions.push_back(option);
        } else if (video && IsOneOf(base, kQualityOptions)) {
            lines.quality = *option.value;
        } else if (video && IsOneOf(base, kFilterOptions)) {
            lines.filters = *option.value;
        } else if (video && base == "-pix_fmt") {
            lines.pixelFormat = *option.value;
        } else {
            return false;
        }
    }
    if (lines.encoder.empty())
        return false;
    std::string unlike;
    if (const std::string filter = FilterChangingFrames(lines.filters); !filter.empty())
        unlike = "its own encoding runs only video filters that hand on every frame at its time, "
                 "as ffmpeg would, not \"" +
                 filter + "\"";
    else if (const LineOption* mapping = StreamMetadataMapping(output))
        unlike = "its own encoding does not take the output option " + mapping->name;
    if (!unlike.empty()) {
        if (unlikeStock != nullptr)
            *unlikeStock = unlike;
        return false;
    }
    writerOptions.insert(writerOptions.begin(), EncoderTagOption(output, lines.encoder));
    lines.writerStage = WriterStageLine(line, writerOptions);
    return true;
}

} // namespace tvx::ffvantor
