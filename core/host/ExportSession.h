#pragma once
// The per-export state of a host adapter: its own host object (which owns the render's
// CompressionSession) and the settings of this use. The exporter's instance owns one while an
// operation runs; an After Effects output module's options handle owns one for a render.

#include "core/host/tvxHost.h"
#include "core/model/wxCodecInfo.h"

#include <memory>
#include <string>

struct ExportSession {
    std::unique_ptr<tvxHost> host;
    std::unique_ptr<wxCodecInfo> info; // remade by every fill of the settings
    // Exporter: the render's conversion buffer, from the C allocator; After Effects: the memory
    // handle of its pixel buffer. Its owner frees it by its own means, so no smart pointer.
    void* frameBuffer = nullptr;
    bool dialogOpen = false; // After Effects only
    std::string logText;     // exporter: marker report and debug lines for the encode log
};
