/*
 * Parses a rawvideo input's size, pixel layout and rate with libavutil, filling in the rawvideo
 * demuxer's defaults when no layout or rate is given, turning away layouts whose memory form
 * differs from the bytes on the pipe, and working out how many bytes one packed frame takes.
 */
#include "ffvantor/pipeline/RawFrameFormat.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace tvx::ffvantor {
namespace {

// Defaults of ffmpeg's rawvideo demuxer.
constexpr const char* kRawDefaultLayout = "yuv420p";
constexpr const char* kRawDefaultRate = "25";

} // namespace

bool ReadRawFrameFormat(const std::string& videoSize, const std::string& pixelFormat,
                        const std::string& frameRate, RawFrameFormat& format, std::string& error) {
    // Resets every field first, so a failed call leaves no values from an earlier call.
    format = RawFrameFormat();
    if (av_parse_video_size(&format.width, &format.height, videoSize.c_str()) < 0) {
        error = "the frames' size \"" + videoSize + "\" is not a size";
        return false;
    }
    const std::string layout = pixelFormat.empty() ? kRawDefaultLayout : pixelFormat;
    const AVPixelFormat pixels = av_get_pix_fmt(layout.c_str());
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(pixels);
    // Palettes and bit streams are laid out differently in memory than on the pipe.
    if (described == nullptr ||
        (described->flags &
         (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) != 0) {
        error = "the frames' pixel format \"" + layout + "\" is not one read here";
        return false;
    }
    format.pixelFormat = pixels;
    AVRational rate{};
    // Accepts forms such as "25" or "30000/1001"; an empty rate takes the default, which always
    // parses.
    if (av_parse_video_rate(&rate, frameRate.empty() ? kRawDefaultRate : frameRate.c_str()) < 0) {
        error = "the frames' rate \"" + frameRate + "\" is not a rate";
        return false;
    }
    format.frameRateNum = rate.num;
    format.frameRateDen = rate.den;
    // An alignment of 1 packs the lines with no padding, as on the pipe: 1920x1080 yuv420p gives
    // 1920*1080 luma bytes plus two quarter-size chroma planes, 3110400 bytes in all.
    const int bytes = av_image_get_buffer_size(pixels, format.width, format.height, 1);
    if (bytes <= 0) {
        error = "the frames' size \"" + videoSize + "\" is not a size";
        return false;
    }
    format.frameBytes = std::size_t(bytes);
    return true;
}

} // namespace tvx::ffvantor
