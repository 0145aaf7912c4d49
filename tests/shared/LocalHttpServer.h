/*
 * Serves fixed HTTP/1.1 answers on the loopback interface, one request per connection, so tests
 * can point clients at Url and then read back what was asked and sent. A test registers a Response
 * per path with Serve; the accept thread starts a worker thread per connection, which parses the
 * request line, counts it, copies the matching route (or a 404) and writes the answer. routes_,
 * requests_, open_ and workers_ are shared under mutex_, while the stall and endless counters are
 * atomics that tests read through PollUntil. Destruction sets stopping_, wakes the acceptor
 * through a pipe, shuts down every open socket so blocked workers return, and only then joins
 * them.
 */
#pragma once

// A real HTTP/1.1 server on 127.0.0.1 for download and web-view tests: fixed answers by path,
// bodies that stall half-way or run on far past any cap, request counts per path. One thread
// accepts, one thread serves each connection; the destructor cuts every connection and joins
// every thread.

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvx::test {

// Waits, without an event loop, until done holds (the server's counters change on its own
// threads); returns done's last answer.
inline bool PollUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    // The deadline is fixed once, so time spent inside done counts against the bound too.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // Past the deadline done is asked once more, so a condition met during the last sleep is
        // still reported as met.
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class LocalHttpServer {
public:
    // Chooses what Answer writes after the head; the head itself is the same for all three.
    enum class Body {
        Whole,         // the body, then the connection closes
        StallHalfway,  // declares the body's length, sends half of it, then waits for the end
        EndlessZeroes, // declares `declaredLength` bytes of zeroes and sends until refused
    };

    struct Response {
        int status = 200;
        std::string contentType = "application/octet-stream";
        std::string body;
        Body mode = Body::Whole;
        // Read only in EndlessZeroes mode, where it is both the Content-Length and the total at
        // which sending stops.
        std::size_t declaredLength = 0;
        std::string location;      // for a redirect
        // False drops the Content-Length header.
        bool declareLength = true; // without it the body ends when the connection closes
    };

    static Response Whole(std::string body, std::string contentType = "application/octet-stream") {
        Response r;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return r;
    }
    // Plain-text answer with any status; Answer names it "OK" below 300, "Found" below 400 and
    // "Not Found" otherwise.
    static Response Status(int status, std::string body = {}) {
        Response r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = "text/plain";
        return r;
    }
    static Response Redirect(std::string location) {
        Response r = Status(302);
        r.location = std::move(location);
        return r;
    }
    // The head declares the whole body's length while only its first half is sent: a 10-byte body
    // sends 5 bytes, then holds the connection open.
    static Response StallHalfway(std::string body) {
        Response r = Whole(std::move(body));
        r.mode = Body::StallHalfway;
        return r;
    }
    // The body string stays empty; Answer sends 64 KiB blocks of zero bytes instead.
    static Response EndlessZeroes(std::size_t declaredLength, bool declareLength = true) {
        Response r;
        r.mode = Body::EndlessZeroes;
        r.declaredLength = declaredLength;
        r.declareLength = declareLength;
        return r;
    }

    // Port 0 lets the kernel pick a free port, which getsockname reads back; on any failure the
    // constructor returns early, leaving port_ at 0 or no acceptor thread, and Running reports
    // false.
    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // The pipe's read end is polled beside the listener so the destructor can end a poll that
        // has no timeout.
        if (::pipe2(wake_, O_CLOEXEC) != 0)
            return;
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LocalHttpServer() {
        // Set first, so the acceptor and every stalled or endless answer see it before their
        // sockets are cut.
        stopping_ = true;
        if (wake_[1] >= 0) {
            const char byte = 0;
            // One byte makes wake_[0] readable, which ends the acceptor's poll; the result is
            // ignored since nothing else could be done.
            [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
        }
        // The acceptor is joined before workers_ is taken, so no thread can be added after the
        // swap.
        if (acceptor_.joinable())
            acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // shutdown, not close: a worker blocked in recv, send or poll returns at once, and its
            // own Close still removes the descriptor and closes it.
            for (int fd : open_)
                ::shutdown(fd, SHUT_RDWR);
            // Joined outside the lock, because each worker's Close takes mutex_ and would wait
            // forever on a destructor holding it.
            workers.swap(workers_);
        }
        for (std::thread& worker : workers)
            worker.join();
        for (int fd : {listener_, wake_[0], wake_[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // True only when the constructor got all the way to starting the acceptor.
    bool Running() const { return port_ != 0 && acceptor_.joinable(); }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Replaces any earlier answer for the same path; a connection copies its route when its
    // request arrives, so later calls change only later requests.
    void Serve(const std::string& path, Response response) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(response);
    }

    // Requests that asked for path (the query ignored).
    int Requests(const std::string& path) const {
        // Counts include requests that got a 404, keyed by the path without its query.
        std::lock_guard lock(mutex_);
        const auto found = requests_.find(path);
        return found == requests_.end() ? 0 : found->second;
    }

    // Stalled answers whose client has hung up.
    int StalledClientsGone() const { return stalledGone_.load(); }
    // Stalled answers that have sent their first half.
    int StallsStarted() const { return stallsStarted_.load(); }
    // Body bytes the endless answers managed to send.
    std::size_t EndlessBytesSent() const { return endlessSent_.load(); }

private:
    void AcceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Checked before accepting, so a connection that arrives after stopping begins is
            // never served.
            if (stopping_ || (fds[1].revents & POLLIN))
                return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is not fatal; the loop polls again.
            if (client < 0)
                continue;
            std::lock_guard lock(mutex_);
            open_.push_back(client);
            // The descriptor goes into open_ under the same lock as the new thread, so the
            // destructor's shutdown always reaches it.
            workers_.emplace_back([this, client] { ServeConnection(client); });
        }
    }

    // MSG_NOSIGNAL turns a client that hung up into a false return instead of a SIGPIPE ending the
    // test process; partial sends advance and repeat until every byte is out.
    static bool SendAll(int fd, const char* data, std::size_t length) {
        while (length > 0) {
            const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

    void ServeConnection(int fd) {
        std::string request;
        char buffer[4096];
        // Reads only up to the end of the headers, at most 64 KiB; a client that closes first
        // leaves a partial or empty request, which falls through to a 404 counted under an empty
        // path.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        std::string path;
        // The path is the text between the first two spaces of the request line with the query cut
        // off: "GET /a?x=1 HTTP/1.1" gives "/a".
        const std::size_t firstSpace = request.find(' ');
        if (firstSpace != std::string::npos) {
            const std::size_t secondSpace = request.find(' ', firstSpace + 1);
            path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            path = path.substr(0, path.find('?'));
        }
        Response response;
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            // Counted before the lookup, so unknown paths are counted too.
            ++requests_[path];
            const auto route = routes_.find(path);
            if (route != routes_.end()) {
                // Copied under the lock, so a concurrent Serve cannot change an answer already
                // being written.
                response = route->second;
                found = true;
            }
        }
        if (!found) {
            response.status = 404;
            response.contentType = "text/plain";
            response.body = "not here";
        }
        Answer(fd, response);
        Close(fd);
    }

    void Answer(int fd, const Response& response) {
        const std::size_t length =
            response.mode == Body::EndlessZeroes ? response.declaredLength : response.body.size();
        // "Connection: close" matches the one-request-per-connection design: ServeConnection
        // closes the socket after every answer.
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                           (response.status < 300   ? "OK"
                            : response.status < 400 ? "Found"
                                                    : "Not Found") +
                           "\r\nContent-Type: " + response.contentType +
                           "\r\nCache-Control: no-store\r\nConnection: close\r\n";
        if (response.declareLength)
            head += "Content-Length: " + std::to_string(length) + "\r\n";
        if (!response.location.empty())
            head += "Location: " + response.location + "\r\n";
        head += "\r\n";
        // When even the head cannot be sent, no body is tried.
        if (!SendAll(fd, head.data(), head.size()))
            return;
        switch (response.mode) {
        case Body::Whole:
            SendAll(fd, response.body.data(), response.body.size());
            break;
        case Body::StallHalfway:
            SendAll(fd, response.body.data(), response.body.size() / 2);
            // Counted only after the first half is sent, so a test that sees the count go up knows
            // the client could already have received those bytes.
            ++stallsStarted_;
            WaitForHangUpOrStop(fd);
            break;
        case Body::EndlessZeroes: {
            const std::string zeroes(65536, '\0');
            // endlessSent_ is shared by every endless answer: with declaredLength 1,000,000 the
            // loop sends 16 blocks (1,048,576 bytes), since 15 blocks still leave the total below
            // the limit.
            while (!stopping_ && endlessSent_ < response.declaredLength) {
                if (!SendAll(fd, zeroes.data(), zeroes.size()))
                    break;
                endlessSent_ += zeroes.size();
            }
            break;
        }
        }
    }

    // Polls in 20 ms steps so a stopping server is noticed within that time.
    void WaitForHangUpOrStop(int fd) {
        while (!stopping_) {
            pollfd one{fd, POLLIN | POLLRDHUP, 0};
            const int ready = ::poll(&one, 1, 20);
            if (ready > 0) {
                char byte;
                // A hang-up flag, or a readable socket whose recv returns 0 or an error, means the
                // client is gone; any byte the client does send is read and dropped, and the wait
                // goes on.
                if ((one.revents & (POLLHUP | POLLERR | POLLRDHUP)) ||
                    ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                    ++stalledGone_;
                    return;
                }
            }
        }
    }

    // Removed from open_ before close under the lock, so the destructor never shuts down a
    // descriptor number that has already been reused.
    void Close(int fd) {
        std::lock_guard lock(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
        ::close(fd);
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::map<std::string, int> requests_;
    std::vector<int> open_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
    std::atomic<int> stalledGone_{0};
    std::atomic<int> stallsStarted_{0};
    std::atomic<std::size_t> endlessSent_{0};
};

} // namespace tvx::test
