/*
 * Runs a pool of encoder threads and one writer thread around a single mutex. Submit numbers each
 * frame and queues it. An encoder thread takes the oldest frame, encodes it and files the bytes
 * under that number, and the writer thread hands them to the sink strictly by number. Frames
 * queued but not yet written are capped at framesInFlight_, so Submit blocks while the sink lags.
 * Fail or the destructor wakes every wait and ends the threads.
 */
#include "ffvantor/pipeline/ParallelHapEncoder.h"

#include "ffvantor/hap/HapQAlphaFrameEncoder.h"

#include <algorithm>
#include <sched.h>

namespace tvx::ffvantor {

ParallelHapEncoder::ParallelHapEncoder(hap::HapQAlphaSettings settings, int threads,
                                       std::size_t framesInFlight, Sink sink)
    : settings_(settings), framesInFlight_(std::max<std::size_t>(1, framesInFlight)),
      sink_(std::move(sink)) {
    // At least one encoder thread runs even when `threads` is zero or negative.
    for (int i = 0; i < std::max(1, threads); ++i)
        encoders_.emplace_back([this] { EncodeLoop(); });
    writer_ = std::thread([this] { WriteLoop(); });
}

ParallelHapEncoder::~ParallelHapEncoder() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ ends every loop without draining: queued and encoded frames are dropped, and a
        // frame mid-encode is finished and then discarded.
        stopping_ = true;
    }
    work_.notify_all();
    finished_.notify_all();
    room_.notify_all();
    for (std::thread& thread : encoders_)
        thread.join();
    writer_.join();
}

int ParallelHapEncoder::UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // hardware_concurrency may return 0, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ParallelHapEncoder::Submit(RawFrame frame) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] {
        // queued_ - written_ counts frames still queued, being encoded or waiting for the sink.
        // With framesInFlight_ at 10, the 11th Submit waits until frame 0 is written.
        return failed_ || stopping_ || std::size_t(queued_ - written_) < framesInFlight_;
    });
    if (failed_ || stopping_)
        return false;
    waiting_.emplace_back(queued_++, std::move(frame));
    work_.notify_one();
    return true;
}

bool ParallelHapEncoder::Finish(std::string& error) {
    std::unique_lock lock(mutex_);
    noMoreFrames_ = true;
    // This wakes the writer thread, which would otherwise wait forever for a next frame once every
    // frame is written.
    finished_.notify_all();
    room_.wait(lock, [this] { return failed_ || stopping_ || written_ == queued_; });
    error = failure_;
    return !failed_;
}

void ParallelHapEncoder::Fail(const std::string& reason) {
    {
        std::lock_guard lock(mutex_);
        // Only the first reason is kept. Clearing both queues frees their pixels and bytes, and
        // the waits woken below then return.
        if (!failed_)
            failure_ = reason;
        failed_ = true;
        waiting_.clear();
        encoded_.clear();
    }
    work_.notify_all();
    finished_.notify_all();
    room_.notify_all();
}

void ParallelHapEncoder::EncodeLoop() {
    hap::HapQAlphaFrameEncoder encoder(settings_);
    for (;;) {
        std::int64_t index;
        RawFrame frame;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || failed_ || !waiting_.empty(); });
            if (stopping_ || failed_)
                return;
            index = waiting_.front().first;
            frame = std::move(waiting_.front().second);
            waiting_.pop_front();
        }
        Encoded result;
        try {
            const std::span<const std::uint8_t> bytes = encoder.Encode(frame.image);
            result.bytes.assign(bytes.begin(), bytes.end());
        } catch (const std::exception& problem) {
            Fail(std::string("a frame cannot be encoded: ") + problem.what());
            return;
        }
        result.timestamp = frame.timestamp;
        frame = RawFrame(); // the pixels go before the next frame is taken
        {
            std::lock_guard lock(mutex_);
            // A failure during this frame's encoding drops its result.
            if (failed_)
                return;
            encoded_.emplace(index, std::move(result));
        }
        finished_.notify_all();
    }
}

void ParallelHapEncoder::WriteLoop() {
    for (;;) {
        Encoded next;
        {
            std::unique_lock lock(mutex_);
            finished_.wait(lock, [this] {
                // The writer waits only for the frame numbered written_, so frames finished out of
                // order stay in encoded_.
                return stopping_ || failed_ || encoded_.count(written_) != 0 ||
                       (noMoreFrames_ && written_ == queued_);
            });
            if (stopping_ || failed_)
                return;
            const auto found = encoded_.find(written_);
            if (found == encoded_.end())
                return; // every frame is written and no more will come
            next = std::move(found->second);
            encoded_.erase(found);
        }
        std::string error;
        // The sink runs outside the lock, so encoders and Submit go on while a frame is written.
        // written_ grows only after the sink has taken the frame.
        if (!sink_(next.bytes, next.timestamp, error)) {
            Fail(error);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            ++written_;
        }
        room_.notify_all();
    }
}

} // namespace tvx::ffvantor
