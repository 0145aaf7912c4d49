#include "ffvantor/pipeline/RawEncodeChoice.h"

#include "ffvantor/pipeline/RawFrameFormat.h"
#include "ffvantor/pipeline/TextureBlockPadding.h"

#include <algorithm>
#include <cstddef>

extern "C" {
#include <libavutil/cpu.h>
}

namespace tvx::ffvantor {
namespace {

// Stock ffmpeg reads a frame from a pipe in pieces of this size, growing (and moving) the packet
// for every further piece: a larger frame is where its reading loses most. Hap loses at any size
// (its line has the sound file as a second input, whose queue ffmpeg polls). A smaller ProRes
// frame is read in one piece, and the extra stage costs more than its reading would save.
constexpr std::size_t kPipePieceBytes = std::size_t(50) << 20;

// ProRes 4:2:2 from packed 4:2:2 frames (the everyday export): with this many processors the
// encoder's threads outrun stock ffmpeg's main thread, which reads every frame from the pipe in
// small pieces before it filters it, and the stand-in's reading thread makes the export faster
// (at 1080p on 8 processors, 0.91x the time at 480 frames, with less system time). On 2 the
// encoding itself is the slower part, and the writer stage's extra process costs more than the
// reading saves.
constexpr int kProcessorsForPackedProRes = 4;

// ProRes 4:2:2 from the 64-bit RGBA frames of an After Effects render (16.6 MB a frame at 1080p):
// stock ffmpeg's main thread reads each from the pipe before its scale filter converts it, and
// that thread sets the pace. Read on a thread of their own, a 240-frame 1080p ProRes 422 HQ
// render took about 0.8x the time on 8 processors and 0.93x to 0.97x on 2. (4:4:4 with alpha,
// whose encoding weighs more, was not measured faster and stays with stock ffmpeg.)
constexpr int kProcessorsForDeepProRes = 2;

// The processors from which the stand-in's reading makes the line faster; 0 for never.
int ProcessorsWorthReadingHere(const RawEncodeLines& lines) {
    if (lines.encoder != "prores_ks")
        return 0;
    if (lines.frames.pixelFormat == "yuyv422")
        return kProcessorsForPackedProRes;
    if (lines.frames.pixelFormat == "rgba64le" && lines.pixelFormat == "yuv422p10le")
        return kProcessorsForDeepProRes;
    return 0;
}

} // namespace

RawEncodeChoice ChooseRawEncode(const std::vector<std::string>& arguments, bool whereverItCan,
                                int processors, RawEncodeLines& lines) {
    RawEncodeChoice choice;
    RawFrameFormat format;
    std::string error;
    const bool split = BuildRawEncodeLines(arguments, lines, &choice.unlikeStock);
    if ((!split && choice.unlikeStock.empty()) ||
        !ReadRawFrameFormat(lines.frames.videoSize, lines.frames.pixelFormat,
                            lines.frames.frameRate, format, error))
        return choice;
    const bool hap = lines.encoder == "hap";
    choice.onlyHere = hap && NeedsTextureBlockPadding(format.width, format.height);
    if (!split)
        return choice;
    const int worthFrom = ProcessorsWorthReadingHere(lines);
    choice.worth = whereverItCan || hap || format.frameBytes > kPipePieceBytes ||
                   (worthFrom > 0 && processors >= worthFrom);
    return choice;
}

int ProcessorsAtHand() {
    // libavutil counts the processors of the process's affinity, as ffmpeg's threads do.
    return std::max(av_cpu_count(), 1);
}

} // namespace tvx::ffvantor
