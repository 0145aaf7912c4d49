// Config.ini: the workflow settings shared by every deliverable, one "key=value" line per key.

#include "core/host/tvxHost.h"
#include "platform/Files.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

constexpr const char* kErrorTitle = "Tessavox Error";

std::string Trimmed(const wxString& text) {
    std::string s = text.utf8_string();
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The whole text as a decimal integer within [low, high], or nothing.
template <typename Int> bool ParseWhole(const wxString& text, Int& value) {
    const std::string s = Trimmed(text);
    if (s.empty())
        return false;
    Int parsed{};
    const char* begin = s.data();
    if (*begin == '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), parsed);
    if (error != std::errc() || end != s.data() + s.size())
        return false;
    value = parsed;
    return true;
}

// Reads a key into a field; a missing key or a value that is not a number keeps the field.
void ReadBool(wxFileConfig& config, const char* key, bool& field) {
    wxString text;
    long long value = 0;
    if (config.Read(key, &text) && ParseWhole(text, value))
        field = value != 0;
}

void ReadInt(wxFileConfig& config, const char* key, std::int32_t& field) {
    wxString text;
    std::int32_t value = 0;
    if (config.Read(key, &text) && ParseWhole(text, value))
        field = value;
}

void ReadText(wxFileConfig& config, const char* key, wxString& field) {
    wxString text;
    if (config.Read(key, &text))
        field = text;
}

// The leading decimal number of the text; 0 when it does not begin with one.
std::int64_t LeadingNumber(const wxString& text) {
    const std::string s = Trimmed(text);
    const char* begin = s.data();
    if (!s.empty() && *begin == '+')
        ++begin;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    return error == std::errc() ? value : 0;
}

// Far more than the twelve short lines this program writes: a larger file is not one of ours,
// and reading it would hold up every dialog and every export.
constexpr size_t kLargestConfigFile = 1 << 20;

void ReadSettings(const std::string& bytes, tvxHost& host) {
    wxLogNull quiet;
    wxMemoryInputStream input(bytes.data(), bytes.size());
    wxFileConfig config(input, wxConvAuto());
    ReadBool(config, "ffmpegCustomDir", host.ffmpegCustomDir);
    ReadText(config, "ffmpegDir", host.ffmpegDir);
    ReadBool(config, "writeLog", host.writeLog);
    ReadBool(config, "openDirEnd", host.openDirEnd);
    ReadInt(config, "windowWidth", host.windowWidth);
    ReadInt(config, "windowHeight", host.windowHeight);
    ReadInt(config, "version", host.version);
    ReadBool(config, "enableXmp", host.enableXmp);
    ReadBool(config, "metadataTimecode", host.metadataTimecode);
    ReadBool(config, "disableAVX512", host.disableAVX512);
    ReadBool(config, "appendEncodingOptions", host.appendEncodingOptions);
    ReadText(config, "onlineUpdateCheckLastTime", host.onlineUpdateCheckLastTimeText);
    host.onlineUpdateCheckLastTime = LeadingNumber(host.onlineUpdateCheckLastTimeText);
}

} // namespace

void tvxHost::LoadGlobalSettings() {
    InitUserFolder();
    const wxString settingsFolder = GetSettingsFolder();
    // A fresh reporter each load, owned by the host: the previous one is freed here.
    errorHandler = std::make_unique<qmErrorHandler>(
        settingsFolder.empty() ? std::string() : (settingsFolder + logFileName).utf8_string(),
        kErrorTitle);
    // Without a per-user folder nothing is read or written (never at the file-system root).
    if (settingsFolder.empty())
        return;

    const std::string folder = settingsFolder.utf8_string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::remove(errorHandler->LogPath(), error);

    settingsFolderPath = settingsFolder;
    configPath = settingsFolder + configFileName;
    const std::string path = configPath.utf8_string();

    std::string bytes;
    const tvx::SmallFileRead read = tvx::ReadSmallRegularFile(path, kLargestConfigFile, bytes);
    configMissing = read == tvx::SmallFileRead::Missing;
    configUnusable = read == tvx::SmallFileRead::NotRegular || read == tvx::SmallFileRead::TooLarge;
    if (!configMissing) {
        // A pipe, a folder or a device there can never be written as the settings file either.
        if (read == tvx::SmallFileRead::NotRegular || !tvx::IsWritableFile(path))
            ReportConfigNotWritable();
        if (read == tvx::SmallFileRead::Read)
            ReadSettings(bytes, *this);
    }
    updated = version != kSettingsVersion;
    if (configMissing) {
        // The first file holds the values in memory now: version -1 on a fresh host.
        SaveGlobalSettings();
        updated = true;
    }
    version = kSettingsVersion;
}

namespace {

std::string NoWriteAccessText(const wxString& configPath) {
    return "No write access to : " + configPath.utf8_string();
}

} // namespace

void tvxHost::ReportConfigNotWritable() const {
    if (errorHandler && !configPath.empty())
        errorHandler->Error(NoWriteAccessText(configPath));
}

void tvxHost::ReportSettingsNotSaved() const {
    if (errorHandler && !configPath.empty())
        errorHandler->ErrorInItsOwnBox(NoWriteAccessText(configPath));
}

bool tvxHost::SaveGlobalSettings() {
    if (configPath.empty())
        return false;

    wxLogNull quiet;
    // Starts empty: no global or home-folder configuration is merged into the file.
    wxMemoryInputStream empty("", 0);
    wxFileConfig config(empty, wxConvUTF8);
    onlineUpdateCheckLastTimeText =
        wxString::Format("%lld", static_cast<long long>(onlineUpdateCheckLastTime));
    config.Write("ffmpegCustomDir", ffmpegCustomDir ? 1L : 0L);
    config.Write("ffmpegDir", ffmpegDir);
    config.Write("writeLog", writeLog ? 1L : 0L);
    config.Write("openDirEnd", openDirEnd ? 1L : 0L);
    config.Write("windowWidth", static_cast<long>(windowWidth));
    config.Write("windowHeight", static_cast<long>(windowHeight));
    config.Write("version", static_cast<long>(version));
    config.Write("enableXmp", enableXmp ? 1L : 0L);
    config.Write("metadataTimecode", metadataTimecode ? 1L : 0L);
    config.Write("disableAVX512", disableAVX512 ? 1L : 0L);
    config.Write("appendEncodingOptions", appendEncodingOptions ? 1L : 0L);
    config.Write("onlineUpdateCheckLastTime", onlineUpdateCheckLastTimeText);

    wxMemoryOutputStream output;
    if (!config.Save(output, wxConvUTF8))
        return false;
    const size_t size = output.GetSize();
    std::string bytes(size, '\0');
    if (size > 0)
        output.CopyTo(bytes.data(), size);
    if (!tvx::SaveFileContents(configPath.utf8_string(), bytes))
        return false;
    configUnusable = false;
    return true;
}
