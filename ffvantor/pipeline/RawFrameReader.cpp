#include "ffvantor/pipeline/RawFrameReader.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/mem.h>
}

namespace tvx::ffvantor {

// The frame buffers. Shared by the reader and every buffer reference it handed out, so that a
// reference the filters or the encoder still hold can come back after the reader is gone.
struct RawFrameReader::Pool {
    explicit Pool(std::size_t bytes, int most) : bytes(bytes), most(most) {}
    ~Pool() {
        for (std::uint8_t* buffer : free)
            av_free(buffer);
    }

    // A free buffer, made when fewer than `most` exist; null once stopped.
    std::uint8_t* Take() {
        std::unique_lock lock(mutex);
        returned.wait(lock, [&] { return stopped || !free.empty() || made < most; });
        if (stopped)
            return nullptr;
        if (!free.empty()) {
            std::uint8_t* buffer = free.back();
            free.pop_back();
            return buffer;
        }
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(bytes));
        if (buffer != nullptr)
            ++made;
        return buffer;
    }

    void Give(std::uint8_t* buffer) {
        {
            std::lock_guard lock(mutex);
            free.push_back(buffer);
        }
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
    std::vector<std::uint8_t*> free;
    int made = 0;
    bool stopped = false;
};

RawFrameReader::RawFrameReader(int fd, std::size_t frameBytes, int buffers)
    : fd_(fd), frameBytes_(frameBytes), pool_(std::make_shared<Pool>(frameBytes, buffers)) {}

RawFrameReader::~RawFrameReader() {
    pool_->Stop();
    if (wakeWrite_.IsOpen()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t ignored = write(wakeWrite_.Get(), &stop, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (Item& item : items_)
        av_buffer_unref(&item.frame);
}

bool RawFrameReader::Start(std::string& error) {
    if (!MakePipe(wakeRead_, wakeWrite_)) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { ReadLoop(); });
    return true;
}

AVBufferRef* RawFrameReader::Next(std::string& error) {
    error.clear();
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty(); });
    Item item = std::move(items_.front());
    if (item.frame != nullptr)
        items_.pop_front(); // the end stays, for every later call
    error = item.error;
    return item.frame;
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
            error = std::string("cannot wait for the frames: ") + std::strerror(errno);
            return false;
        }
        if (waits[1].revents != 0)
            return false;
        const ssize_t n = read(fd_, into + got, size - got);
        if (n > 0) {
            got += std::size_t(n);
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR && errno != EAGAIN) {
            error = std::string("cannot read the frames: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

void RawFrameReader::ReadLoop() {
    for (;;) {
        std::uint8_t* buffer = pool_->Take();
        if (buffer == nullptr) {
            Deliver({nullptr, pool_->Stopped() ? std::string() : std::string("out of memory")});
            return;
        }
        std::size_t got = 0;
        std::string error;
        const bool read = ReadFull(buffer, frameBytes_, got, error);
        if (!read || got < frameBytes_) {
            pool_->Give(buffer);
            leftover_ = read ? got : 0;
            Deliver({nullptr, error});
            return;
        }
        // The reference keeps the pool alive; its release gives the buffer back.
        auto* owner = new std::shared_ptr<Pool>(pool_);
        AVBufferRef* frame = av_buffer_create(
            buffer, frameBytes_,
            [](void* opaque, std::uint8_t* data) {
                auto* pool = static_cast<std::shared_ptr<Pool>*>(opaque);
                (*pool)->Give(data);
                delete pool;
            },
            owner, 0);
        if (frame == nullptr) {
            delete owner;
            pool_->Give(buffer);
            Deliver({nullptr, "out of memory"});
            return;
        }
        Deliver({frame, {}});
    }
}

} // namespace tvx::ffvantor
