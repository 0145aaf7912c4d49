#pragma once

// The fixed fields of a sample description ("sample entry") before its child boxes, whose length
// depends on the kind of track and, for sound, on the description's version and on whether the
// file follows QuickTime's layouts or MPEG-4's.

#include "ffvantor/boxes/Box.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tvx::boxes {

// The bytes of a visual sample entry before its children, a QuickTime colour table included.
bool VisualEntryFieldsSize(const Box& entry, std::size_t& size, std::string& error);

struct SoundEntryLayout {
    std::size_t fieldsSize = 0; // the bytes before its children
    bool quickTime = false;     // QuickTime's sound description rather than MPEG-4's
};

// The layout of a sound sample entry. QuickTime's version 1 and 2 sound descriptions carry 16
// and 36 bytes more than version 0; MPEG-4's do not. Like ffmpeg, a description counts as
// QuickTime's when the file's brand is QuickTime's, or when it has a version above 0 in a
// version-0 sample description box.
bool ReadSoundEntryLayout(const Box& entry, bool quickTimeBrand, std::uint8_t stsdVersion,
                          SoundEntryLayout& layout, std::string& error);

// The channel count a QuickTime sound description states. MPEG-4's field is a template (2) that
// leaves the count to the codec's own configuration, so it tells nothing.
std::optional<std::uint32_t> SoundEntryChannels(const Box& entry, const SoundEntryLayout& layout);

} // namespace tvx::boxes
