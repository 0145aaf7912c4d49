#pragma once
// The ExportSession of each output module, and which options handle owns it.
//
// The options handle carries its ExportSession's address in bytes 264-271, but the host copies
// handles byte for byte (duplicated output modules, restored projects), and a copy names an
// ExportSession it does not own. So the address is trusted only when this module made that
// ExportSession and that very handle owns it; anything else counts as none. Ownership moves with
// the handle that StartAdding installs.

#include "core/host/ExportSession.h"
#include "hostapi/aftereffects/AeTypes.h"

#include <cstdint>
#include <memory>

struct ModuleSession {
    ae::MemHandle owner = nullptr;
    std::unique_ptr<ExportSession> exportSession;
    // The render's codec settings: the CompressionSession reads them, this module owns them.
    std::unique_ptr<wxCodecInfo> renderSettings;
    // Once per render, even when the first frame fails after them.
    bool videoStarted = false;
    bool videoFailed = false;
    bool pixelBufferMade = false;
    // The render's sound reaches the encoder with every sample's top bit flipped (signed 8-bit,
    // unsigned 16- and 32-bit sound).
    bool soundSignFlip = false;
    // A frame or sound chunk of this render was answered with an error: After Effects has
    // heard of the failure, so the end does not answer it again.
    bool failureAnswered = false;
    // The output spec of the render this module runs, from a started render to its end: a frame,
    // sound or end callback that cannot read the module's options still finds the render it
    // belongs to, and fails it rather than let it end short as a success. The spec is only
    // compared, never read.
    ae::OutSpec renderSpec = nullptr;
};

namespace module_sessions {

// The options handle's size and where it keeps the ExportSession's address.
constexpr std::size_t kOptionsHandleSize = 272;
constexpr std::size_t kSessionPointerOffset = 264;

// The ModuleSession that `handle` owns, when bytes 264-271 of its locked `bytes` name it.
ModuleSession* Find(ae::MemHandle handle, const std::uint8_t* bytes);

// A new ExportSession (empty, with a new wxCodecInfo as its info) owned by `owner`; its address
// is written into bytes 264-271 of `bytes`.
ModuleSession& Create(ae::MemHandle owner, std::uint8_t* bytes);

void Transfer(ModuleSession& session, ae::MemHandle newOwner);

// The module whose render runs for `spec`, or null.
ModuleSession* FindRendering(ae::OutSpec spec);
// Records that `session` renders for `spec` from now on; no other module does any more.
void MarkRendering(ModuleSession& session, ae::OutSpec spec);

// DeleteExportSession: the CompressionSession is ended and deleted with the host, then the
// settings and the ExportSession go. Bytes 264-271 of `bytes` (when given) become 0.
void Delete(ModuleSession& session, std::uint8_t* bytes);

// DeleteCompressionSession: ends and deletes the host's current CompressionSession, then the
// render's codec settings it read.
void DeleteCompressionSession(ModuleSession& session);

void WriteSessionPointer(std::uint8_t* bytes, const ExportSession* session);

} // namespace module_sessions
