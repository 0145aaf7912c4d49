#include "platform/Download.h"

#include "platform/LoadedLibrary.h"
#include "platform/UniqueFd.h"

#include <curl/curl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/socket.h>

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
    if (!WriteWhole(transfer.fd, std::string_view(data, length))) {
        transfer.writeFailed = true;
        return 0;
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

// libcurl and the TLS, name and authentication libraries it brings are loaded at the first
// download, not with the plug-in: a host loads every plug-in when it starts, and a render never
// downloads. Set by the build: the library's own name.
constexpr const char* kCurlLibrary = TVX_CURL_LIBRARY;

struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
};

template <typename Function>
bool Resolve(const LoadedLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.Symbol(name));
    return function != nullptr;
}

std::optional<Curl> LoadCurl(std::string& failure) {
    LoadedLibrary library;
    // Resident: other code in the host process may use the library too, and its global
    // initialisation is never undone.
    if (!library.OpenResident(kCurlLibrary, failure)) {
        failure = "cannot load " + std::string(kCurlLibrary) + ": " + failure;
        return std::nullopt;
    }
    Curl curl;
    const bool found = Resolve(library, "curl_global_init", curl.globalInit) &&
                       Resolve(library, "curl_easy_init", curl.easyInit) &&
                       Resolve(library, "curl_easy_setopt", curl.easySetopt) &&
                       Resolve(library, "curl_easy_perform", curl.easyPerform) &&
                       Resolve(library, "curl_easy_cleanup", curl.easyCleanup) &&
                       Resolve(library, "curl_easy_strerror", curl.easyStrerror);
    if (!found) {
        failure = TVX_CURL_LIBRARY " lacks a function the download needs";
        return std::nullopt;
    }
    if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        failure = "the download library cannot start";
        return std::nullopt;
    }
    return curl;
}

// Loaded and initialised once, thread-safely (the first download may run on any thread).
const Curl* LoadedCurl(std::string& failure) {
    static std::string loadFailure;
    static const std::optional<Curl> curl = LoadCurl(loadFailure);
    if (!curl)
        failure = loadFailure;
    return curl ? &*curl : nullptr;
}

struct EasyDeleter {
    const Curl* curl;
    void operator()(CURL* easy) const { curl->easyCleanup(easy); }
};

} // namespace

DownloadResult DownloadToFile(const std::string& url, int fd, const DownloadLimits& limits,
                              const std::function<bool()>& keepGoing, std::string* reason) {
    std::string failure;
    const Curl* curl = LoadedCurl(failure);
    if (curl == nullptr) {
        if (reason != nullptr)
            *reason = failure;
        return DownloadResult::Failed;
    }
    // Declared before the handle, which points at both until it is cleaned up.
    Transfer transfer;
    transfer.fd = fd;
    transfer.maxBytes = limits.maxBytes;
    transfer.keepGoing = &keepGoing;
    char words[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit(), EasyDeleter{curl});
    if (!easy) {
        if (reason != nullptr)
            *reason = "the download could not be set up";
        return DownloadResult::Failed;
    }

    CURL* e = easy.get();
    bool set = curl->easySetopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // The address comes from our own host object, but a redirect could still lead anywhere.
    set = set && curl->easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // Time-outs by signal would reach whatever thread of the host the kernel picks.
    set = set && curl->easySetopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set =
        set && curl->easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs) == CURLE_OK;
    // Below one byte a second for the stall time counts as stalled (whole seconds, at least 1).
    const long stallSeconds = limits.stallTimeoutMs < 1000 ? 1 : limits.stallTimeoutMs / 1000;
    set = set && curl->easySetopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    // A declared length above the cap fails before any byte is written.
    set = set && curl->easySetopt(e, CURLOPT_MAXFILESIZE_LARGE,
                                  static_cast<curl_off_t>(limits.maxBytes)) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_ERRORBUFFER, words) == CURLE_OK;
    set = set && curl->easySetopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket) == CURLE_OK;
    if (!set) {
        if (reason != nullptr)
            *reason = "the download could not be set up";
        return DownloadResult::Failed;
    }

    const CURLcode code = curl->easyPerform(e);
    if (code == CURLE_OK)
        return DownloadResult::Done;
    if (reason != nullptr)
        *reason = words[0] != '\0' ? words : curl->easyStrerror(code);
    if (transfer.cancelled)
        return DownloadResult::Cancelled;
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return DownloadResult::TooLarge;
    return DownloadResult::Failed;
}

} // namespace tvx
