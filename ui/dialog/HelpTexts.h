#pragma once

// What the settings dialog's help panel says: the help text of each control id, the texts of the
// pages and the notice about the encoder executable.

#include <cstdint>
#include <optional>
#include <wx/string.h>

namespace tvx {

// What the Speed and Misc texts depend on.
struct HelpTextFacts {
    int tradeoffMode = 1; // 1 Quality, 2 BitRate, 3 FileSize
    int64_t codecKind = 1;
    bool premiereFamily = false;
};

// The help text of a control or row label, or nothing for an id without one.
std::optional<wxString> HelpTextFor(int id, const HelpTextFacts& facts);

// The Speed text: "quality" words for the Quality tradeoff and for H.264 YouTube, "bitrate"
// words otherwise.
wxString SpeedHelpText(const HelpTextFacts& facts);
// The Misc text: tuning, then the profile sentence, ended by tradeoff.
wxString MiscHelpText(int tradeoffMode);

inline constexpr const char* kEncodingPageText = "Welcome to Tessavox Exporter !";
inline constexpr const char* kSettingsPageText = "You can modify Tessavox global settings here.";

// The summary shown above every text of the Encoding page.
wxString SettingsSummaryText(const wxString& summary, const wxString& audioDescription, bool isH264,
                             bool reimportSafe);

// The red notice when the encoder was not found or is outdated: the folder where it belongs and
// what the probe found there.
wxString EncoderMissingNotice(const wxString& pluginFolder, const wxString& resultText);
// The green notice is written in three runs, the location in bold between the other two.
inline constexpr const char* kEncoderFoundLead = "\n\nFFVantor executable was found in ";
wxString EncoderFoundTail(const wxString& resultText);

} // namespace tvx
