#include "platform/Download.h"

#include <cerrno>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace tvx {

namespace {

struct Transfer {
    int fd = -1;
    std::size_t maxBytes = 0;
    std::size_t written = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    const std::function<bool()>* keepGoing = nullptr;
    bool cancelled = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (length > transfer.maxBytes - transfer.written) {
        transfer.tooLarge = true;
        return 0; // anything but `length` makes libcurl stop with a write error
    }
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(transfer.fd, data + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            transfer.writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    transfer.written += length;
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.keepGoing != nullptr && *transfer.keepGoing && !(*transfer.keepGoing)()) {
        transfer.cancelled = true;
        return 1; // aborts the transfer
    }
    return 0;
}

// Connections are opened close-on-exec: a host (or a web view beside us) that starts a child
// process during the download must not hand it our socket, which would keep the connection open
// after the transfer ended.
curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* address) {
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void InitLibraryOnce() {
    // Global initialisation is thread-safe in this libcurl, but it is only needed once; it is
    // never undone, since other code in the host process may use the library too.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

} // namespace

DownloadResult DownloadToFile(const std::string& url, int fd, const DownloadLimits& limits,
                              const std::function<bool()>& keepGoing, std::string* reason) {
    InitLibraryOnce();
    // Declared before the handle, which points at both until it is cleaned up.
    Transfer transfer;
    transfer.fd = fd;
    transfer.maxBytes = limits.maxBytes;
    transfer.keepGoing = &keepGoing;
    char words[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        if (reason != nullptr)
            *reason = "the download could not be set up";
        return DownloadResult::Failed;
    }

    CURL* e = easy.get();
    bool set = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // The address comes from our own host object, but a redirect could still lead anywhere.
    set = set && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // Time-outs by signal would reach whatever thread of the host the kernel picks.
    set = set && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set =
        set && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs) == CURLE_OK;
    // Below one byte a second for the stall time counts as stalled (whole seconds, at least 1).
    const long stallSeconds = limits.stallTimeoutMs < 1000 ? 1 : limits.stallTimeoutMs / 1000;
    set = set && curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    // A declared length above the cap fails before any byte is written.
    set = set && curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                                  static_cast<curl_off_t>(limits.maxBytes)) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_ERRORBUFFER, words) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket) == CURLE_OK;
    if (!set) {
        if (reason != nullptr)
            *reason = "the download could not be set up";
        return DownloadResult::Failed;
    }

    const CURLcode code = curl_easy_perform(e);
    if (code == CURLE_OK)
        return DownloadResult::Done;
    if (reason != nullptr)
        *reason = words[0] != '\0' ? words : curl_easy_strerror(code);
    if (transfer.cancelled)
        return DownloadResult::Cancelled;
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return DownloadResult::TooLarge;
    return DownloadResult::Failed;
}

} // namespace tvx
