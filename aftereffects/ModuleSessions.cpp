/*
 * Keeps every ModuleSession in one process-wide map keyed by its ExportSession's address, which
 * Create also writes into the options handle's bytes. Find reads that address back and accepts it
 * only when the map holds it and the entry's owner is the asking handle. MarkRendering gives an
 * output spec to one session by clearing it from all the others.
 */
#include "aftereffects/ModuleSessions.h"

#include "core/session/CompressionSession.h"

#include <cstring>
#include <map>

namespace module_sessions {
namespace {

std::map<const ExportSession*, std::unique_ptr<ModuleSession>>& Registry() {
    static std::map<const ExportSession*, std::unique_ptr<ModuleSession>> registry;
    return registry;
}

const ExportSession* ReadSessionPointer(const std::uint8_t* bytes) {
    std::uintptr_t value = 0;
    // memcpy reads the address from bytes that may be unaligned. They must reach at least a
    // pointer's width past offset 264.
    std::memcpy(&value, bytes + kSessionPointerOffset, sizeof value);
    return reinterpret_cast<const ExportSession*>(value);
}

} // namespace

void WriteSessionPointer(std::uint8_t* bytes, const ExportSession* session) {
    const auto value = reinterpret_cast<std::uintptr_t>(session);
    std::memcpy(bytes + kSessionPointerOffset, &value, sizeof value);
}

ModuleSession* Find(ae::MemHandle handle, const std::uint8_t* bytes) {
    if (handle == nullptr || bytes == nullptr) {
        return nullptr;
    }
    const ExportSession* named = ReadSessionPointer(bytes);
    if (named == nullptr) {
        return nullptr;
    }
    auto it = Registry().find(named);
    // A byte copy of another handle names a registered session but has a different owner, so it
    // gets none.
    if (it == Registry().end() || it->second->owner != handle) {
        return nullptr;
    }
    return it->second.get();
}

ModuleSession& Create(ae::MemHandle owner, std::uint8_t* bytes) {
    auto session = std::make_unique<ModuleSession>();
    session->owner = owner;
    session->exportSession = std::make_unique<ExportSession>();
    session->exportSession->info = std::make_unique<wxCodecInfo>();
    ModuleSession& made = *session;
    // The session is registered before its address is written, so Find can resolve the bytes as
    // soon as they hold it.
    Registry()[made.exportSession.get()] = std::move(session);
    if (bytes != nullptr) {
        WriteSessionPointer(bytes, made.exportSession.get());
    }
    return made;
}

void Transfer(ModuleSession& session, ae::MemHandle newOwner) {
    session.owner = newOwner;
}

ModuleSession* FindRendering(ae::OutSpec spec) {
    if (spec == nullptr) {
        return nullptr;
    }
    for (auto& [named, session] : Registry()) {
        if (session->renderSpec == spec) {
            return session.get();
        }
    }
    return nullptr;
}

void MarkRendering(ModuleSession& session, ae::OutSpec spec) {
    for (auto& [named, other] : Registry()) {
        if (other->renderSpec == spec) {
            other->renderSpec = nullptr;
        }
    }
    session.renderSpec = spec;
}

void DeleteCompressionSession(ModuleSession& session) {
    ExportSession& es = *session.exportSession;
    if (es.host && es.host->compressionSession) {
        // The CompressionSession's pointer to the settings is cleared before it is destroyed, and
        // the settings are reset only after it is gone.
        es.host->compressionSession->codecSettings = nullptr;
        es.host->compressionSession.reset();
    }
    session.renderSettings.reset();
    session.renderSpec = nullptr;
}

void Delete(ModuleSession& session, std::uint8_t* bytes) {
    if (bytes != nullptr) {
        WriteSessionPointer(bytes, nullptr);
    }
    ExportSession& es = *session.exportSession;
    // The encoder children end (bounded) and the reader threads are joined before anything else
    // of the session goes.
    DeleteCompressionSession(session);
    DeleteHost(es.host);
    es.info.reset();
    // Erasing destroys the ModuleSession and its ExportSession, so es and session are dead
    // afterwards. This step must stay last.
    Registry().erase(&es);
}

} // namespace module_sessions
