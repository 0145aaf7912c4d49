/*
 * Finds where the fixed fields of video and sound sample entries end, and what channel count a
 * QuickTime sound entry states. Offsets count from the start of the 8-byte entry header. Run
 * ReadSoundEntryLayout on a sound entry first: SoundEntryChannels relies on the layout it fills,
 * which has already checked that the entry is long enough for every field read.
 */
#include "ffvantor/boxes/SampleEntry.h"

namespace tvx::boxes {
namespace {

// Reserved bytes and data reference index, common to every sample entry.
constexpr std::size_t kEntryHeader = 8;
// Version, revision, vendor, qualities, size, resolution, data size, frame count, compressor
// name, depth and colour table id.
constexpr std::size_t kVisualFields = 78;
// The depth at 74 and the colour table id at 76 are the last two of the 78 fixed bytes.
constexpr std::size_t kDepthAt = 74;
constexpr std::size_t kColourTableIdAt = 76;
// Version, revision, vendor, channels, sample size, compression id, packet size, sample rate.
constexpr std::size_t kSoundFields = 28;
constexpr std::size_t kSoundVersionAt = kEntryHeader;
constexpr std::size_t kSoundChannelsAt = 16;
constexpr std::size_t kSoundVersion1Extra = 16;
constexpr std::size_t kSoundVersion2Extra = 36;
constexpr std::size_t kSoundVersion2ChannelsAt = 40;

} // namespace

bool VisualEntryFieldsSize(const Box& entry, std::size_t& size, std::string& error) {
    if (entry.fields.size() < kVisualFields) {
        error = "the video sample description " + FourccText(entry.type) + " is too short";
        return false;
    }
    size = kVisualFields;
    // QuickTime: an indexed-colour picture whose colour table id is 0 carries its own table.
    const unsigned depth = ReadU16(entry.fields.data() + kDepthAt) & 0x1F;
    const bool indexed = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    if (indexed && ReadU16(entry.fields.data() + kColourTableIdAt) == 0) {
        // The table's own 8-byte head comes first, and only the low five bits of the depth count,
        // so 40 is taken as 8. The count field at 6 within the head holds the last colour's index:
        // 255 gives 256 colours of 8 bytes each, for a size of 78 + 8 + 2048 = 2134.
        if (entry.fields.size() < size + 8) {
            error = "the colour table of " + FourccText(entry.type) + " is cut off";
            return false;
        }
        const std::size_t colours = std::size_t(ReadU16(entry.fields.data() + size + 6)) + 1;
        size += 8 + colours * 8;
        if (entry.fields.size() < size) {
            error = "the colour table of " + FourccText(entry.type) + " is cut off";
            return false;
        }
    }
    return true;
}

bool ReadSoundEntryLayout(const Box& entry, bool quickTimeBrand, std::uint8_t stsdVersion,
                          SoundEntryLayout& layout, std::string& error) {
    if (entry.fields.size() < kSoundFields) {
        error = "the sound sample description " + FourccText(entry.type) + " is too short";
        return false;
    }
    const unsigned version = ReadU16(entry.fields.data() + kSoundVersionAt);
    // A version above 0 inside a version-0 sample description box marks QuickTime even without its
    // brand. An MPEG-4 entry can therefore keep version 1 only when that box is not version 0.
    layout.quickTime = quickTimeBrand || (stsdVersion == 0 && version > 0);
    layout.fieldsSize = kSoundFields;
    // QuickTime version 1 gives 44 bytes and version 2 gives 64. Any other version above the
    // allowed one fails rather than being read at a guessed length.
    if (layout.quickTime && version == 1)
        layout.fieldsSize += kSoundVersion1Extra;
    else if (layout.quickTime && version == 2)
        layout.fieldsSize += kSoundVersion2Extra;
    else if (version > (layout.quickTime ? 2u : 1u)) {
        error = "the sound sample description " + FourccText(entry.type) + " has version " +
                std::to_string(version) + ", which this encoder cannot read";
        return false;
    }
    if (entry.fields.size() < layout.fieldsSize) {
        error = "the sound sample description " + FourccText(entry.type) + " is too short";
        return false;
    }
    return true;
}

std::optional<std::uint32_t> SoundEntryChannels(const Box& entry, const SoundEntryLayout& layout) {
    if (!layout.quickTime)
        return std::nullopt;
    // Only version 2's layout is 64 bytes long. It states the count as 32 bits at 40.
    if (layout.fieldsSize == kSoundFields + kSoundVersion2Extra)
        return ReadU32(entry.fields.data() + kSoundVersion2ChannelsAt);
    return ReadU16(entry.fields.data() + kSoundChannelsAt);
}

} // namespace tvx::boxes
