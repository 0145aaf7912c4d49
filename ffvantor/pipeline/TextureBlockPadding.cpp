/*
 * Copies a frame of packed 4-byte pixels into a newly allocated frame rounded up to whole 4x4
 * texture blocks, repeating the source's last column and last row into the padding. The layout
 * check runs first, so the copy can treat the picture as one plane of rows.
 */
#include "ffvantor/pipeline/TextureBlockPadding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace tvx::ffvantor {
namespace {

constexpr int kPixelBytes = 4;

// Rejects planar, palette, bitstream and subsampled layouts, leaving only single-plane layouts of
// exactly 32 bits per pixel.
bool IsPackedFourBytePixel(int format) {
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(AVPixelFormat(format));
    return layout != nullptr &&
           !(layout->flags &
             (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) &&
           layout->nb_components > 0 && layout->log2_chroma_w == 0 && layout->log2_chroma_h == 0 &&
           av_get_bits_per_pixel(layout) == 8 * kPixelBytes;
}

} // namespace

FramePtr PadToWholeTextureBlocks(const AVFrame& frame, std::string& error) {
    if (!IsPackedFourBytePixel(frame.format) || frame.width < 1 || frame.height < 1) {
        error = "frames of this layout cannot be padded to whole texture blocks";
        return nullptr;
    }
    FramePtr padded(av_frame_alloc());
    if (padded) {
        padded->format = frame.format;
        padded->width = WholeTextureBlocks(frame.width);
        padded->height = WholeTextureBlocks(frame.height);
    }
    // The buffer is sized from the format, width and height set just above, so those must come
    // first.
    if (!padded || av_frame_get_buffer(padded.get(), 0) < 0 ||
        av_frame_copy_props(padded.get(), &frame) < 0) {
        error = "out of memory for a padded frame";
        return nullptr;
    }
    const std::size_t rowBytes = std::size_t(frame.width) * kPixelBytes;
    for (int y = 0; y < padded->height; ++y) {
        const std::uint8_t* from =
            frame.data[0] + std::ptrdiff_t(std::min(y, frame.height - 1)) * frame.linesize[0];
        std::uint8_t* to = padded->data[0] + std::ptrdiff_t(y) * padded->linesize[0];
        std::memcpy(to, from, rowBytes);
        // The row's final pixel is repeated into each padded column, for example columns 1918 and
        // 1919 of a width padded to 1920.
        const std::uint8_t* last = from + rowBytes - kPixelBytes;
        for (int x = frame.width; x < padded->width; ++x)
            std::memcpy(to + std::size_t(x) * kPixelBytes, last, kPixelBytes);
    }
    return padded;
}

} // namespace tvx::ffvantor
