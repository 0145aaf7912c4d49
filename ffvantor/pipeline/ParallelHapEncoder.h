#pragma once

// Encodes Hap Q Alpha frames on several threads, a frame per thread at a time, and hands them
// to a sink in their order on a thread of its own, so that reading, encoding and writing overlap.
// At most a fixed number of frames is in flight: a slow sink holds the reader back.

#include "ffvantor/hap/HapFrame.h"
#include "ffvantor/hap/HapTexture.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tvx::ffvantor {

// A frame waiting to be encoded; `storage` keeps its pixels alive.
struct RawFrame {
    hap::RgbaImage image;
    long long timestamp = 0;
    std::shared_ptr<void> storage;
};

class ParallelHapEncoder {
public:
    // Takes each encoded frame in order; false with `error` stops the encoding.
    using Sink = std::function<bool(std::span<const std::uint8_t> frame, long long timestamp,
                                    std::string& error)>;

    ParallelHapEncoder(hap::HapQAlphaSettings settings, int threads, std::size_t framesInFlight,
                       Sink sink);
    ParallelHapEncoder(const ParallelHapEncoder&) = delete;
    ParallelHapEncoder& operator=(const ParallelHapEncoder&) = delete;
    // Stops the threads; frames not yet written are dropped.
    ~ParallelHapEncoder();

    // Queues a frame, waiting while too many are in flight; false once something failed.
    bool Submit(RawFrame frame);
    // Waits until every queued frame went to the sink; false with the first failure's reason.
    bool Finish(std::string& error);

    // The threads worth running here: the processors this process may use.
    static int UsableProcessors();

private:
    struct Encoded {
        std::vector<std::uint8_t> bytes;
        long long timestamp = 0;
    };

    void EncodeLoop();
    void WriteLoop();
    void Fail(const std::string& reason);

    hap::HapQAlphaSettings settings_;
    std::size_t framesInFlight_;
    Sink sink_;

    std::mutex mutex_;
    std::condition_variable work_;     // a frame to encode, or stop
    std::condition_variable finished_; // a frame encoded, the last frame queued, or stop
    std::condition_variable room_;     // a frame written, or a failure
    std::deque<std::pair<std::int64_t, RawFrame>> waiting_;
    std::map<std::int64_t, Encoded> encoded_;
    std::int64_t queued_ = 0;
    std::int64_t written_ = 0;
    bool noMoreFrames_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    std::string failure_;

    std::vector<std::thread> encoders_;
    std::thread writer_;
};

} // namespace tvx::ffvantor
