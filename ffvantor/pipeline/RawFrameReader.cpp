/*
 * A thread takes a buffer from the pool, fills it with exactly one frame, wraps it as a buffer
 * reference whose release gives it back to the pool, and queues it for Next. The pool makes at
 * most `buffers` buffers, so reading blocks while every buffer is held downstream. Start must run
 * before Next, or Next waits forever on an empty queue. The destructor wakes both places the
 * thread can wait, the pool and the poll on the input, so that the join returns.
 */
#include "ffvantor/pipeline/RawFrameReader.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace tvx::ffvantor {

// The frame buffers. Shared by the reader and every buffer reference it handed out, so that a
// reference the filters or the encoder still hold can come back after the reader is gone.
struct RawFrameReader::Pool {
    explicit Pool(std::size_t bytes, int most) : bytes(bytes), most(most) {}
    // A free buffer, made when fewer than `most` exist; null once stopped.
    AvPtr<std::uint8_t> Take() {
        std::unique_lock lock(mutex);
        // A stop wins even over a free buffer, so a stopped reader takes nothing more.
        returned.wait(lock, [&] { return stopped || !free.empty() || made < most; });
        if (stopped)
            return nullptr;
        if (!free.empty()) {
            AvPtr<std::uint8_t> buffer = std::move(free.back());
            free.pop_back();
            return buffer;
        }
        // Only reached with the free list empty and fewer than `most` made; a failed allocation
        // leaves `made` as it was and returns null.
        AvPtr<std::uint8_t> buffer(static_cast<std::uint8_t*>(av_malloc(bytes)));
        if (buffer != nullptr)
            ++made;
        return buffer;
    }

    void Give(AvPtr<std::uint8_t> buffer) {
        {
            std::lock_guard lock(mutex);
            free.push_back(std::move(buffer));
        }
        // Only the reader thread takes buffers, so waking one waiter is enough.
        returned.notify_one();
    }

    bool Stopped() {
        std::lock_guard lock(mutex);
        return stopped;
    }

    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        returned.notify_all();
    }

    const std::size_t bytes;
    const int most;
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<AvPtr<std::uint8_t>> free;
    int made = 0;
    bool stopped = false;
};

RawFrameReader::RawFrameReader(int fd, std::size_t frameBytes, int buffers)
    : fd_(fd), frameBytes_(frameBytes), pool_(std::make_shared<Pool>(frameBytes, buffers)) {}

RawFrameReader::~RawFrameReader() {
    // The stop frees a Take that waits for a buffer; the byte on the wake pipe ends a poll that
    // waits for input.
    pool_->Stop();
    if (wakeWrite_.IsOpen()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t ignored = write(wakeWrite_.Get(), &stop, 1);
    }
    if (thread_.joinable())
        thread_.join();
}

bool RawFrameReader::Start(std::string& error) {
    if (!MakePipe(wakeRead_, wakeWrite_)) {
        error = "cannot make a pipe: " + SystemErrorText(errno);
        return false;
    }
    thread_ = std::thread([this] { ReadLoop(); });
    return true;
}

AvPtr<AVBufferRef> RawFrameReader::Next(std::string& error) {
    error.clear();
    std::unique_lock lock(mutex_);
    // The end item is never popped, so once it is queued this wait never blocks again.
    ready_.wait(lock, [&] { return !items_.empty(); });
    Item& next = items_.front();
    if (next.frame == nullptr) {
        error = next.error; // the end stays, for every later call
        return nullptr;
    }
    AvPtr<AVBufferRef> frame = std::move(next.frame);
    items_.pop_front();
    return frame;
}

void RawFrameReader::Deliver(Item item) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    ready_.notify_one();
}

bool RawFrameReader::ReadFull(std::uint8_t* into, std::size_t size, std::size_t& got,
                              std::string& error) {
    got = 0;
    while (got < size) {
        // Waits for data or for the stop, so that a reader stuck on a silent pipe can be ended.
        pollfd waits[2] = {{fd_, POLLIN, 0}, {wakeRead_.Get(), POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot wait for the frames: " + SystemErrorText(errno);
            return false;
        }
        // A stop returns false with `error` empty, so the consumer sees an end with no error.
        if (waits[1].revents != 0)
            return false;
        // Partial reads add up in the same buffer: a frame of 3110400 bytes arriving in 65536-byte
        // pipe chunks fills over many rounds.
        const ssize_t n = read(fd_, into + got, size - got);
        if (n > 0) {
            got += std::size_t(n);
        } else if (n == 0) {
            // The input ended; `got` below `size` tells ReadLoop it was a short tail.
            return true;
        } else if (errno != EINTR && errno != EAGAIN) {
            error = "cannot read the frames: " + SystemErrorText(errno);
            return false;
        }
    }
    return true;
}

void RawFrameReader::ReadLoop() {
    bool frameRead = false;
    for (;;) {
        AvPtr<std::uint8_t> buffer = pool_->Take();
        if (buffer == nullptr) {
            // Null from Take means a stop, delivered as a plain end, or else a failed allocation.
            Deliver({nullptr, pool_->Stopped() ? std::string() : std::string("out of memory")});
            return;
        }
        std::size_t got = 0;
        std::string error;
        const bool read = ReadFull(buffer.get(), frameBytes_, got, error);
        if (!read || got < frameBytes_) {
            // The tail counts only when the input ended; a failed or stopped read reports none,
            // e.g. 5 bytes after the last whole frame give 5.
            leftover_ = read ? got : 0;
            // Written before Deliver, whose lock the consumer takes in Next, so the bytes are
            // visible once the end is seen.
            if (!frameRead)
                beforeAnyFrame_.assign(reinterpret_cast<const char*>(buffer.get()), leftover_);
            pool_->Give(std::move(buffer));
            Deliver({nullptr, error});
            return;
        }
        // The reference keeps the pool alive; its release gives the buffer back.
        auto owner = std::make_unique<std::shared_ptr<Pool>>(pool_);
        AvPtr<AVBufferRef> frame(av_buffer_create(
            buffer.get(), frameBytes_,
            [](void* opaque, std::uint8_t* data) {
                const std::unique_ptr<std::shared_ptr<Pool>> pool(
                    static_cast<std::shared_ptr<Pool>*>(opaque));
                (*pool)->Give(AvPtr<std::uint8_t>(data));
            },
            owner.get(), 0));
        // On failure the reference owns nothing, so the buffer goes back here and `owner` frees
        // its copy of the pool pointer.
        if (frame == nullptr) {
            pool_->Give(std::move(buffer));
            Deliver({nullptr, "out of memory"});
            return;
        }
        // Both are the reference's now, handed back by its release.
        buffer.release();
        owner.release();
        // After the first whole frame a later short tail leaves BytesBeforeAnyFrame empty.
        frameRead = true;
        Deliver({std::move(frame), {}});
    }
}

} // namespace tvx::ffvantor
