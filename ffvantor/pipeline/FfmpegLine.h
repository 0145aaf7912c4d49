#pragma once

// An ffmpeg command line read the way ffmpeg reads it: global options, then each input with the
// options before its -i, then each output with the options before its name.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::ffvantor {

struct LineOption {
    std::string name; // with its dash and any stream specifier: "-c:v"
    std::optional<std::string> value;

    // "-c" of "-c:v:0".
    std::string_view Base() const;
    // "v:0" of "-c:v:0"; empty when the option names no stream.
    std::string_view StreamSpecifier() const;
    // True when the option reaches a video stream: it names none, or video.
    bool NamesVideo() const;
};

struct LineFile {
    std::vector<LineOption> options;
    std::string url;
};

struct FfmpegLine {
    std::vector<LineOption> globalOptions;
    std::vector<LineFile> inputs;
    std::vector<LineFile> outputs;
};

// False with `error` set when the line ends in options that belong to no file, or an option
// lacks its value.
bool ParseFfmpegLine(const std::vector<std::string>& arguments, FfmpegLine& line,
                     std::string& error);

template <std::size_t N> bool IsOneOf(std::string_view value, const std::string_view (&table)[N]) {
    return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

void AppendOptions(std::vector<std::string>& out, const std::vector<LineOption>& options);

// ffvantor's own encoding runs a line's video filters as ffmpeg would, but hands every frame that
// comes out of them to the encoder as it comes: ffmpeg instead keeps the output's frame rate,
// doubling frames into the gaps that a filter dropping or retiming frames leaves (select, setpts,
// fps) and dropping frames that come too close. The filters below hand on each frame they get,
// once and with its time, where both ways meet the same frames. The first filter of `chain` that
// is not one of them (or the whole chain when it is not one plain chain: labels, several chains);
// empty when every one is.
std::string FilterChangingFrames(std::string_view chain);

// The filters FilterChangingFrames accepts, for messages: "null, format, ...".
std::string FramesKeepingFilters();

// The output's video stream takes the encoder tag ffmpeg gives a stream it encodes, unless the
// line sets one: ffmpeg's libavcodec version and the encoder's name ("Lavc59.37.100 prores_ks"),
// or "Lavc " and the name when the output is to be bit-exact. A movie carries it as its
// compressor name; the writer stage, which copies the stream, gets it as this option, before the
// line's own options so that a tag the line sets overrides it.
LineOption EncoderTagOption(const LineFile& output, std::string_view encoder);

// The output option that copies metadata into the output's streams (-map_metadata:s...), where an
// encoder tag may come from that ffmpeg keeps and the writer stage's own would override; null
// when the line has none.
const LineOption* StreamMetadataMapping(const LineFile& output);

// The writer stage's line: `line` with its first input replaced by the encoded frames, a QuickTime
// movie on standard input, and its output's options replaced by `outputOptions`.
std::vector<std::string> WriterStageLine(const FfmpegLine& line,
                                         const std::vector<LineOption>& outputOptions);

} // namespace tvx::ffvantor
