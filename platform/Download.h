#pragma once

// Fetches one web address into an open file, as the system's download-to-file call would, but
// bounded: only http and https (redirects included), certificates and host names checked, a
// byte cap, time limits, and a cancel asked at every progress notification.

#include <cstddef>
#include <functional>
#include <string>

namespace tvx {

struct DownloadLimits {
    // A body longer than this is cut off and the download fails.
    std::size_t maxBytes = 1 << 20;
    long connectTimeoutMs = 15000;
    // The whole transfer, redirects included.
    long totalTimeoutMs = 60000;
    // A transfer that moves nothing for this long has stalled and fails.
    long stallTimeoutMs = 20000;
};

enum class DownloadResult {
    Done,      // the whole body is in the file
    Cancelled, // keepGoing answered false
    TooLarge,  // the body passed maxBytes
    Failed,    // anything else: address, network, certificate, HTTP status 400 and above, time
};

// Writes the body at fd's current position. keepGoing runs on the calling thread at every
// progress notification (at least about once a second, even while nothing arrives); false
// aborts the transfer. Never raises a signal, so it may run on any thread of a host process.
// reason, when given, receives the library's words for a failure.
DownloadResult DownloadToFile(const std::string& url, int fd, const DownloadLimits& limits,
                              const std::function<bool()>& keepGoing,
                              std::string* reason = nullptr);

} // namespace tvx
