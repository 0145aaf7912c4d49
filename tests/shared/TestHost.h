#pragma once

#include "core/host/tvxHost.h"

#include <memory>

namespace tvx::test {

// A host of the given kind (desktop by default) with the accent colours every adapter sets
// (palette colours 4 and 9). Its guide and update addresses stay on this machine: a blank guide
// page, and an archive address on a closed port of 127.0.0.1 (the harness's fresh stamp keeps
// the check from running anyway).
inline std::unique_ptr<tvxHost> MakeAdapterHost(int kind = 4) {
    auto host = std::make_unique<tvxHost>(kind, true);
    host->userGuideUrl = "about:blank";
    host->updateArchiveUrl = "http://127.0.0.1:9/Changelog_Tessavox.zip";
    const unsigned char accent[] = {24, 131, 215};
    const unsigned char hovered[] = {0, 85, 152};
    for (int i = 0; i < 3; ++i) {
        host->palette[3 * 4 + i] = accent[i];
        host->palette[3 * 9 + i] = hovered[i];
    }
    return host;
}

} // namespace tvx::test
