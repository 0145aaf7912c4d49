#include "platform/OutputClaim.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace tvx {
namespace {

// Two independent 64-bit hashes of the path: a socket name is short, a path need not be.
uint64_t Fnv1a(const std::string& text, uint64_t seed) {
    uint64_t hash = seed;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace

bool OutputClaim::Claim(const std::string& canonicalPath) {
    Release();
    // An abstract socket name: unique on the machine while bound, released by the kernel when
    // the last descriptor closes, never a file.
    UniqueFd candidate(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!candidate.IsOpen())
        return false;
    char name[80];
    const int length =
        std::snprintf(name, sizeof name, "tessavox-output-%016llx%016llx",
                      (unsigned long long)Fnv1a(canonicalPath, 14695981039346656037ull),
                      (unsigned long long)Fnv1a(canonicalPath, 0x9e3779b97f4a7c15ull));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: the abstract namespace.
    std::memcpy(address.sun_path + 1, name, size_t(length));
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(length));
    if (::bind(candidate.Get(), reinterpret_cast<const sockaddr*>(&address), size) != 0)
        return false;
    socket = std::move(candidate);
    return true;
}

} // namespace tvx
