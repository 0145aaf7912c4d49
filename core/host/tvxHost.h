#pragma once

#include "core/host/ovsHost.h"

#include <cstdint>
#include <memory>

class CompressionSession;

namespace tvx {

// The host owns its current CompressionSession. That type lives in its own module, so the
// deleter is bound where the type is complete (OwnCompressionSession) and the host can end the
// session without knowing it.
struct CompressionSessionDeleter {
    void (*destroy)(CompressionSession*) = nullptr;
    void operator()(CompressionSession* session) const {
        if (destroy != nullptr)
            destroy(session);
    }
};

using CompressionSessionPtr = std::unique_ptr<CompressionSession, CompressionSessionDeleter>;

// Wraps a session for tvxHost::compressionSession; its destructor must end the session properly
// (children reaped, threads joined).
template <typename Session>
CompressionSessionPtr OwnCompressionSession(std::unique_ptr<Session> session) {
    return CompressionSessionPtr(
        session.release(),
        CompressionSessionDeleter{[](CompressionSession* s) { delete static_cast<Session*>(s); }});
}

} // namespace tvx

// The host object of every deliverable: ovsHost plus the global settings of Config.ini and the
// current compression session.
class tvxHost : public ovsHost {
public:
    static constexpr std::int32_t kSettingsVersion = 11202;

    // kind: HostKind (a kind outside 0..4 is taken as 0). withErrorHandler: give the host its
    // own reporter titled "Tessavox Error" (the After Effects module and the desktop program
    // always do). loadSettings: end with LoadGlobalSettings (the After Effects module and the
    // desktop program; the exporter loads later, before each export and each dialog).
    tvxHost(std::int32_t kind, bool withErrorHandler, bool loadSettings = false);
    // Ends the current session first, then the rest.
    ~tvxHost() override;

    void SetProductInfo() override;

    // Reads Config.ini into the settings fields, creating it with the values in memory when it is
    // missing; gives the host a fresh error reporter whose log is "Log.txt" in the settings
    // folder. Works without a display or toolkit application.
    void LoadGlobalSettings();
    // Rewrites Config.ini (configPath) from the settings fields: the twelve keys in order. The
    // new content replaces the file at once (never a truncated file) wherever a file can be made
    // beside it, else the file is rewritten in place; a link is followed to the file it names.
    // False, with nothing reported and the file untouched, when it could not be saved (a file
    // that is not writable, not a regular file, or in no folder); callers decide whether the
    // user must hear of it.
    bool SaveGlobalSettings();
    // Tells the user, through the error reporter, that Config.ini (configPath) cannot be written;
    // nothing without a reporter or a settings file.
    void ReportConfigNotWritable() const;
    // The same when a save the user asked for (the settings dialog's OK) failed: shown even when
    // the load already showed it, for the user's change is lost.
    void ReportSettingsNotSaved() const;

    // Ends the current session, then takes the new one.
    void ReplaceCompressionSession(tvx::CompressionSessionPtr session);

    tvx::CompressionSessionPtr compressionSession;
    bool configMissing = false;
    // The last load found something at configPath that cannot be a settings file of ours (not a
    // regular file, or far larger than any we write): nothing was read from it, and only a save
    // the user asked for replaces it.
    bool configUnusable = false;
    bool ffmpegCustomDir = false;
    wxString ffmpegDir = "ffvantor should be local to the plugin";
    bool writeLog = false;
    bool openDirEnd = false;
    std::int32_t windowWidth = -1;
    std::int32_t windowHeight = -1;
    bool updated = false;
    std::int32_t version = -1;
    bool enableXmp = false;
    bool metadataTimecode = true;
    bool disableAVX512 = false;
    bool appendEncodingOptions = false;
    std::int64_t onlineUpdateCheckLastTime = 0; // seconds since 1970, 0 for never
    wxString onlineUpdateCheckLastTimeText = "0";
    wxString settingsFolderPath;
    wxString configPath;
};

// Destroys the host held by holder (its session first) and clears holder; nothing for an empty
// holder.
void DeleteHost(std::unique_ptr<tvxHost>& holder);
