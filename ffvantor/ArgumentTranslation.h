#pragma once

#include <string>
#include <vector>

namespace tvx::ffvantor {

// The command line of the custom encoder build, turned into one stock ffmpeg understands.
struct Translation {
    std::vector<std::string> arguments; // without the program name
    std::string reportSetting;          // value for FFREPORT, empty when no report was asked for
    bool hasReport = false;
    std::vector<std::string> warnings; // lines for standard error
    std::string refusal;               // non-empty: the command cannot be run
    bool hapQAlpha = false;            // Hap Q Alpha: the stand-in's own encoder does the video
};

Translation TranslateArguments(const std::vector<std::string>& arguments);

} // namespace tvx::ffvantor
