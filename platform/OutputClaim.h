#pragma once

// A claim on writing one output file, seen by every process in the same network namespace (an
// abstract local socket): two renders there that would write the same file cannot both hold it.
// Renders in separate network namespaces (separate containers) do not see each other's claims. The
// claim lives in the kernel, not in a file, so it vanishes with its process however that process
// ends (a crash never blocks the next render) and nothing is left beside the output.

#include "platform/ChildProcess.h"

#include <string>

namespace tvx {

class OutputClaim {
public:
    OutputClaim() = default;
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;

    // Claims the file at `canonicalPath` (a path resolved the same way by every claimant). False
    // with errno EADDRINUSE when another live claim holds it, or another errno when the system
    // refused (then nothing is held).
    bool Claim(const std::string& canonicalPath);
    void Release() { socket.Reset(); }
    bool Held() const { return socket.IsOpen(); }

private:
    UniqueFd socket;
};

} // namespace tvx
