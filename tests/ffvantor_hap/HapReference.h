#pragma once
// ffmpeg's own Hap codec through libavcodec: its decoder reads our frames back as a player would,
// and its Hap Q encoder is the quality our colours are held to.

#include "ffvantor/hap/HapTexture.h"
#include "ffvantor/pipeline/AvOwned.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace tvx::test::hap_codec {

using CodecPtr = ffvantor::AvPtr<AVCodecContext>;
using FramePtr = ffvantor::FramePtr;
using PacketPtr = ffvantor::AvPtr<AVPacket>;

// An RGBA picture, rows packed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const { return &rgba[4 * (std::size_t(y) * width + x)]; }
    hap::RgbaImage Image() const { return {rgba.data(), width, height, std::ptrdiff_t(4 * width)}; }
};

// Decodes one Hap frame of the given four-character code into RGBA; empty with `error` set when
// the decoder refuses it.
inline Picture DecodeHap(std::span<const std::uint8_t> frame, int width, int height,
                         const char* tag, std::string& error) {
    Picture picture;
    CodecPtr decoder(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HAP)));
    decoder->width = width;
    decoder->height = height;
    decoder->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
    PacketPtr packet(av_packet_alloc());
    FramePtr decoded(av_frame_alloc());
    int rc = avcodec_open2(decoder.get(), nullptr, nullptr);
    if (rc >= 0)
        rc = av_new_packet(packet.get(), int(frame.size()));
    if (rc >= 0) {
        std::copy(frame.begin(), frame.end(), packet->data);
        rc = avcodec_send_packet(decoder.get(), packet.get());
    }
    if (rc >= 0)
        rc = avcodec_receive_frame(decoder.get(), decoded.get());
    if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        error = text;
        return picture;
    }
    picture.width = decoded->width;
    picture.height = decoded->height;
    picture.rgba.resize(std::size_t(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = decoded->data[0] + std::ptrdiff_t(y) * decoded->linesize[0];
        std::copy(row, row + 4 * picture.width, &picture.rgba[4 * std::size_t(y) * picture.width]);
    }
    return picture;
}

// ffmpeg's own Hap Q frame of an RGBA picture (its texture, uncompressed).
inline std::vector<std::uint8_t> EncodeFfmpegHapQ(const Picture& picture) {
    CodecPtr encoder(avcodec_alloc_context3(avcodec_find_encoder_by_name("hap")));
    encoder->width = picture.width;
    encoder->height = picture.height;
    encoder->pix_fmt = AV_PIX_FMT_RGBA;
    encoder->time_base = AVRational{1, 24};
    av_opt_set(encoder->priv_data, "format", "hap_q", 0);
    av_opt_set(encoder->priv_data, "compressor", "none", 0);
    FramePtr frame(av_frame_alloc());
    frame->width = picture.width;
    frame->height = picture.height;
    frame->format = AV_PIX_FMT_RGBA;
    PacketPtr packet(av_packet_alloc());
    if (avcodec_open2(encoder.get(), nullptr, nullptr) < 0 ||
        av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    for (int y = 0; y < picture.height; ++y)
        std::copy(picture.At(0, y), picture.At(0, y) + 4 * picture.width,
                  frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0]);
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return {};
    return std::vector<std::uint8_t>(packet->data, packet->data + packet->size);
}

// Peak signal-to-noise ratio of the colours (red, green and blue) of two pictures, in dB.
inline double ColourPsnr(const Picture& a, const Picture& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a.rgba[i]) - double(b.rgba[i]);
        squares += d * d;
    }
    const double mse = squares / (double(a.rgba.size()) * 3 / 4);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace tvx::test::hap_codec
