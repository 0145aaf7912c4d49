#pragma once

// The owners of ffmpeg's library objects: every one that ffvantor, its tests and its benchmarks
// make is held by one of these from the moment it exists, so that no way out of the code that made
// it leaks it or frees it twice.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace tvx::ffvantor {

// Frees each kind of object the way its library asks.
struct AvFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
    // A context made for output: its writing context is owned apart (AvPtr<AVIOContext>).
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
    // A context over a buffer of ours: the buffer (perhaps replaced by the library) goes with it.
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    void operator()(SwsContext* context) const { sws_freeContext(context); }
    // Memory from av_malloc.
    void operator()(std::uint8_t* bytes) const { av_free(bytes); }
};

template <typename T> using AvPtr = std::unique_ptr<T, AvFree>;
using FramePtr = AvPtr<AVFrame>;

// An input opened by avformat_open_input: closing it closes what it reads too.
struct AvInputClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputClose>;

// The options handed to a library call that takes them by address, takes the ones it knows and
// leaves the rest.
class AvDictionary {
public:
    AvDictionary() = default;
    AvDictionary(const AvDictionary&) = delete;
    AvDictionary& operator=(const AvDictionary&) = delete;
    ~AvDictionary() { av_dict_free(&dictionary_); }

    void Set(const std::string& name, const std::string& value) {
        av_dict_set(&dictionary_, name.c_str(), value.c_str(), 0);
    }
    // The name of an option left in it, or none.
    const char* AnyLeft() const {
        const AVDictionaryEntry* left =
            av_dict_get(dictionary_, "", nullptr, AV_DICT_IGNORE_SUFFIX);
        return left != nullptr ? left->key : nullptr;
    }
    bool Has(const char* name) const {
        return av_dict_get(dictionary_, name, nullptr, 0) != nullptr;
    }
    AVDictionary** Address() { return &dictionary_; }

private:
    AVDictionary* dictionary_ = nullptr;
};

} // namespace tvx::ffvantor
