#pragma once

// Raw frames of one size read from a descriptor (the encoder's standard input) on a thread of its
// own, into a few frame-sized buffers that go round: the next frame is read while the last ones
// are filtered and encoded, no frame costs a fresh allocation (and the page faults of one), and a
// frame is read in one piece rather than in chunks that grow. Each frame is handed out as a
// libav buffer reference; the buffer comes back to the reader when the last reference goes.

#include "ffvantor/pipeline/AvOwned.h"
#include "platform/UniqueFd.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tvx::ffvantor {

class RawFrameReader {
public:
    // `buffers` frames at most are read ahead or held by the filters and the encoder together.
    RawFrameReader(int fd, std::size_t frameBytes, int buffers);
    RawFrameReader(const RawFrameReader&) = delete;
    RawFrameReader& operator=(const RawFrameReader&) = delete;
    // Stops reading (even mid-frame) and waits for the thread. Buffers still referenced stay
    // valid until their last reference goes.
    ~RawFrameReader();

    bool Start(std::string& error);
    // The next whole frame, waiting for it; null at the end of the input (`error` empty) or when
    // reading failed (`error` set).
    AvPtr<AVBufferRef> Next(std::string& error);
    // Bytes at the end of the input that made no whole frame; known once Next gave null.
    std::size_t LeftoverBytes() const { return leftover_; }
    // Those bytes themselves when the input ended before its first whole frame (so that the line
    // can be handed to stock ffmpeg with what came); empty otherwise.
    const std::string& BytesBeforeAnyFrame() const { return beforeAnyFrame_; }
    std::size_t FrameBytes() const { return frameBytes_; }

private:
    struct Pool;
    struct Item {
        AvPtr<AVBufferRef> frame; // null: the end
        std::string error;
    };

    void ReadLoop();
    // Reads until `size` bytes came or the input ended; false when reading failed or was stopped.
    bool ReadFull(std::uint8_t* into, std::size_t size, std::size_t& got, std::string& error);
    void Deliver(Item item);

    int fd_;
    std::size_t frameBytes_;
    std::shared_ptr<Pool> pool_;
    UniqueFd wakeRead_, wakeWrite_; // written once to stop a read that waits for data
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Item> items_;
    bool ended_ = false;
    std::size_t leftover_ = 0;
    std::string beforeAnyFrame_;
    std::thread thread_;
};

} // namespace tvx::ffvantor
