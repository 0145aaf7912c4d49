#pragma once

// The session's own VR option text, as the video and mux lines carry it, in words for a
// command line of the encoder stand-in.

#include "core/session/VrOptions.h"

#include <sstream>
#include <string>
#include <vector>

namespace tvx::test::encoder {

inline std::vector<std::string> VrOptions(int vrMode, int audioChannels = 0,
                                          int ambisonicLayout = -1) {
    VrFacts facts;
    facts.vrMode = vrMode;
    facts.isPremiereFamily = audioChannels > 0;
    facts.audioChannels = audioChannels;
    facts.ambisonicLayout = ambisonicLayout;
    std::istringstream text(MakeVrText(facts).ToStdString());
    std::vector<std::string> words;
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

} // namespace tvx::test::encoder
