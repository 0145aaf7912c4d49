#include "ffvantor/pipeline/RawEncodeChoice.h"

#include "ffvantor/pipeline/RawFrameFormat.h"
#include "ffvantor/pipeline/TextureBlockPadding.h"

#include <cstddef>

namespace tvx::ffvantor {
namespace {

// Stock ffmpeg reads a frame from a pipe in pieces of this size, growing (and moving) the packet
// for every further piece: a larger frame is where its reading loses most. Hap loses at any size
// (its line has the sound file as a second input, whose queue ffmpeg polls). A smaller ProRes
// frame is read in one piece, and the extra stage costs more than its reading would save.
constexpr std::size_t kPipePieceBytes = std::size_t(50) << 20;

} // namespace

bool WorthEncodingInStandIn(const std::vector<std::string>& arguments, bool whereverItCan,
                            RawEncodeLines& lines) {
    RawFrameFormat format;
    std::string error;
    if (!BuildRawEncodeLines(arguments, lines) ||
        !ReadRawFrameFormat(lines.frames.videoSize, lines.frames.pixelFormat,
                            lines.frames.frameRate, format, error))
        return false;
    return whereverItCan || lines.encoder == "hap" || format.frameBytes > kPipePieceBytes;
}

bool OnlyTheStandInEncodes(const RawEncodeLines& lines) {
    RawFrameFormat format;
    std::string error;
    return lines.encoder == "hap" &&
           ReadRawFrameFormat(lines.frames.videoSize, lines.frames.pixelFormat,
                              lines.frames.frameRate, format, error) &&
           NeedsTextureBlockPadding(format.width, format.height);
}

} // namespace tvx::ffvantor
