/*
 * Edits a movie box held in memory in two ways: it writes the encoder's spherical video, spatial
 * audio and alpha-tag metadata, and it shifts chunk offsets when the movie box changes size in
 * front of the media. Both start with OpenTracks, which opens the movie box down to each track's
 * 'stsd' and keeps raw pointers in a Track per track. Those pointers stay usable only while the
 * boxes they point into gain or lose no children. So each writer changes the sample entries first
 * and the track's or movie's own child list last, and ApplyOutputMetadata runs audio, video and
 * then the alpha tag. MoveChunkOffsets reads every 'stco' and 'co64', widens 32-bit tables until
 * the new size stops changing, and then adds the size difference to the offsets behind the old
 * movie box.
 */
#include "ffvantor/boxes/MovieEdits.h"

#include "ffvantor/boxes/MetadataBoxes.h"
#include "ffvantor/boxes/SampleEntry.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace tvx::boxes {
namespace {

constexpr FourCC kTrackType = Fourcc("trak");
constexpr FourCC kMediaType = Fourcc("mdia");
constexpr FourCC kMediaInfoType = Fourcc("minf");
constexpr FourCC kSampleTableType = Fourcc("stbl");
constexpr FourCC kDescriptionsType = Fourcc("stsd");
constexpr FourCC kUserDataType = Fourcc("udta");
constexpr FourCC kOffsetsType = Fourcc("stco");
constexpr FourCC kOffsets64Type = Fourcc("co64");
// Sample auxiliary information offsets: absolute file positions this rewrite does not move.
constexpr FourCC kAuxiliaryOffsetsType = Fourcc("saio");
constexpr FourCC kVideoHandler = Fourcc("vide");
constexpr FourCC kSoundHandler = Fourcc("soun");

// The key that WriteAlphaTag sets in the 'mdta' namespace.
constexpr const char* kAlphaKey = "adobe_alpha";

// One 'trak' box's path down to its sample descriptions, as opened by OpenTracks.
struct Track {
    int number = 0; // 1-based, for messages
    Box* trak = nullptr;
    FourCC handler = 0;
    Box* sampleTable = nullptr;
    Box* descriptions = nullptr;
    // The first byte of the 'stsd' fields; ReadSoundEntryLayout needs it to tell sound entry
    // layouts apart.
    std::uint8_t descriptionsVersion = 0;
};

// Only the first child of the type is looked at; the error names the track through `where`.
Box* OpenChild(Box& parent, FourCC type, const std::string& where, std::string& error) {
    Box* child = FirstChild(parent, type);
    if (!child) {
        error = where + " has no " + FourccText(type) + " box";
        return nullptr;
    }
    if (!OpenBox(*child, 0, error)) {
        error = where + ": " + error;
        return nullptr;
    }
    return child;
}

// Opens the boxes down to every track's sample descriptions. The pointers stay good while no
// box is added to or taken from the boxes they point into or their parents.
bool OpenTracks(Box& moov, std::vector<Track>& tracks, std::string& error) {
    if (!OpenBox(moov, 0, error))
        return false;
    // Cleared so that a call on an already used vector starts over at track 1.
    tracks.clear();
    for (Box& trak : moov.children) {
        if (trak.type != kTrackType)
            continue;
        Track track;
        // Only 'trak' boxes are counted, so the first track is number 1 whatever boxes come before
        // it.
        track.number = static_cast<int>(tracks.size()) + 1;
        track.trak = &trak;
        const std::string where = "track " + std::to_string(track.number);
        if (!OpenBox(trak, 0, error)) {
            error = where + ": " + error;
            return false;
        }
        Box* media = OpenChild(trak, kMediaType, where, error);
        if (!media)
            return false;
        const Box* handler = FirstChild(*media, kHandlerType);
        track.handler = handler ? HandlerTypeOf(*handler) : 0;
        // A missing handler and a handler type of zero are both refused.
        if (track.handler == 0) {
            error = where + " has no media handler";
            return false;
        }
        Box* info = OpenChild(*media, kMediaInfoType, where, error);
        // When 'minf' is missing, OpenChild has already set the error, and the null sample table
        // ends the track here.
        track.sampleTable = info ? OpenChild(*info, kSampleTableType, where, error) : nullptr;
        if (!track.sampleTable)
            return false;
        track.descriptions = FirstChild(*track.sampleTable, kDescriptionsType);
        // The 'stsd' fields start with 4 bytes of version and flags and a 4-byte entry count, so
        // fewer than 8 bytes cannot be read.
        if (!track.descriptions || track.descriptions->fields.size() < 8) {
            error = where + " has no sample descriptions";
            return false;
        }
        track.descriptionsVersion = track.descriptions->fields[0];
        const std::uint32_t count = ReadU32(track.descriptions->fields.data() + 4);
        // Opened from offset 8, so that its children are the sample entries.
        if (!OpenBox(*track.descriptions, 8, error)) {
            error = where + ": " + error;
            return false;
        }
        if (track.descriptions->children.size() != count) {
            error = where + ": the sample descriptions do not match their count";
            return false;
        }
        // The Track is copied into the vector; its pointers point into moov's children, and this
        // loop does not resize that list.
        tracks.push_back(track);
    }
    return true;
}

// Each entry's own fixed fields have a length that VisualEntryFieldsSize works out, and its child
// boxes are opened after them.
bool OpenVisualEntries(const Track& track, std::string& error) {
    for (Box& entry : track.descriptions->children) {
        std::size_t fieldsSize = 0;
        if (!VisualEntryFieldsSize(entry, fieldsSize, error) ||
            !OpenBox(entry, fieldsSize, error)) {
            error = "track " + std::to_string(track.number) + ": " + error;
            return false;
        }
    }
    return true;
}

// Opens the track's sound descriptions; their layouts in the same order.
bool OpenSoundEntries(const Track& track, bool quickTimeBrand,
                      std::vector<SoundEntryLayout>& layouts, std::string& error) {
    layouts.clear();
    for (Box& entry : track.descriptions->children) {
        // Added before it is read, so that layouts[i] always belongs to children[i], the order
        // WriteSpatialAudio relies on.
        SoundEntryLayout& layout = layouts.emplace_back();
        if (!ReadSoundEntryLayout(entry, quickTimeBrand, track.descriptionsVersion, layout,
                                  error) ||
            !OpenBox(entry, layout.fieldsSize, error)) {
            error = "track " + std::to_string(track.number) + ": " + error;
            return false;
        }
    }
    return true;
}

// Removes every child of the type, not just the first one.
void RemoveChildren(Box& parent, FourCC type) {
    std::erase_if(parent.children, [type](const Box& child) { return child.type == type; });
}

// Boxes a visual sample entry may carry after its codec's own: spherical-video readers look for
// st3d and sv3d in front of them, where ffmpeg's muxer puts them too.
constexpr FourCC kOptionalVisualBoxes[] = {Fourcc("pasp"), Fourcc("clap"), Fourcc("sinf"),
                                           Fourcc("btrt")};

// Where the stereo and spherical boxes go: before the first optional box, else at the end.
std::vector<Box>::iterator SphericalVideoPlace(Box& entry) {
    // For children [avcC, pasp, btrt] this returns the position of pasp, so the new boxes go after
    // avcC. With none of the four present, it returns end().
    return std::find_if(entry.children.begin(), entry.children.end(), [](const Box& child) {
        return std::find(std::begin(kOptionalVisualBoxes), std::end(kOptionalVisualBoxes),
                         child.type) != std::end(kOptionalVisualBoxes);
    });
}

bool WriteSphericalVideo(std::vector<Track>& tracks, const ffvantor::SphericalVideo& video,
                         std::string& error) {
    // The first video track is the one that receives the new metadata.
    Track* target = nullptr;
    for (Track& track : tracks) {
        if (track.handler != kVideoHandler)
            continue;
        if (!OpenVisualEntries(track, error))
            return false;
        // Old boxes are stripped from every sample entry of every video track, so exactly one set
        // is left in the movie.
        for (Box& entry : track.descriptions->children) {
            RemoveChildren(entry, kStereoVideoType);
            RemoveChildren(entry, kSphericalVideoType);
        }
        if (!target)
            target = &track;
    }
    if (!target) {
        error = "the file has no video track for the VR metadata";
        return false;
    }
    if (video.version2) {
        for (Box& entry : target->descriptions->children) {
            // The stereo box goes first, so 'st3d' comes before 'sv3d'; a mono layout gets only
            // 'sv3d'.
            std::vector<Box> boxes;
            if (video.layout != ffvantor::StereoLayout::Mono)
                boxes.push_back(MakeStereoVideoBox(video.layout));
            boxes.push_back(MakeSphericalVideoBox(video.halfSphere));
            entry.children.insert(SphericalVideoPlace(entry),
                                  std::make_move_iterator(boxes.begin()),
                                  std::make_move_iterator(boxes.end()));
        }
    }
    // Last: this adds to and takes from the track boxes themselves.
    for (Track& track : tracks) {
        if (track.handler == kVideoHandler)
            std::erase_if(track.trak->children, IsSphericalVideoV1Box);
    }
    if (video.version1)
        target->trak->children.push_back(MakeSphericalVideoV1Box(video.layout));
    return true;
}

bool WriteSpatialAudio(std::vector<Track>& tracks, const ffvantor::SpatialAudio& audio,
                       bool quickTimeBrand, std::vector<std::string>& warnings,
                       std::string& error) {
    Track* target = nullptr;
    // `layouts` is refilled for each sound track; targetLayouts keeps a copy of the first sound
    // track's layouts, taken before later tracks overwrite it.
    std::vector<SoundEntryLayout> layouts, targetLayouts;
    for (Track& track : tracks) {
        if (track.handler != kSoundHandler)
            continue;
        if (!OpenSoundEntries(track, quickTimeBrand, layouts, error))
            return false;
        for (Box& entry : track.descriptions->children)
            RemoveChildren(entry, kSpatialAudioType);
        if (!target) {
            target = &track;
            targetLayouts = layouts;
        }
    }
    if (!target) {
        // A render whose sound was switched off still has the four-channel layout chosen.
        warnings.push_back("the file has no sound track, so no spatial audio metadata was "
                           "written");
        return true;
    }
    // Each entry of the target track is checked and then given SA3D. An entry that reports 2
    // channels against a channelMap of 4 fails; an entry whose count cannot be told passes.
    for (std::size_t i = 0; i < targetLayouts.size(); ++i) {
        Box& entry = target->descriptions->children[i];
        const auto channels = SoundEntryChannels(entry, targetLayouts[i]);
        if (channels && *channels != audio.channelMap.size()) {
            error = "the sound track has " + std::to_string(*channels) +
                    " channels; first-order ambisonic sound needs " +
                    std::to_string(audio.channelMap.size());
            return false;
        }
        entry.children.push_back(MakeSpatialAudioBox(audio));
    }
    return true;
}

bool WriteAlphaTag(Box& moov, const std::string& value, std::string& error) {
    // Only the first 'udta' is used; when there is none, a new one is made at the end of the movie
    // box.
    Box* userData = FirstChild(moov, kUserDataType);
    if (!userData) {
        moov.children.push_back(MakeContainer(kUserDataType, {}));
        userData = &moov.children.back();
    } else if (!OpenBox(*userData, 0, error)) {
        error = "the movie's user data: " + error;
        return false;
    }
    // The first keyed 'meta' box receives the key. Other 'meta' boxes are only tested, and are
    // opened only when they are keyed.
    for (Box& child : userData->children) {
        if (OpenIfKeyedMetaBox(child))
            return SetMetadataKey(child, kAlphaKey, value, error);
    }
    // When there is no keyed 'meta' box, a new one holding only this key is appended.
    userData->children.push_back(MakeKeyedMetaBox(kAlphaKey, value));
    return true;
}

// One chunk offset table together with its decoded offsets, which WriteOffsets writes back into
// the table's box.
struct OffsetTable {
    Box* box = nullptr;
    std::vector<std::uint64_t> offsets;
};

bool ReadOffsets(const Track& track, Box& table, OffsetTable& read, std::string& error) {
    // 'co64' entries are 8 bytes wide and 'stco' entries are 4 bytes wide.
    const std::size_t width = table.type == kOffsets64Type ? 8 : 4;
    const Bytes& f = table.fields;
    const std::uint64_t count = f.size() >= 8 ? ReadU32(f.data() + 4) : 0;
    // The fields must be exactly the version, flags and count plus count entries. For example, an
    // 'stco' with 3 entries needs 8 + 3 * 4 = 20 bytes.
    if (f.size() < 8 || f.size() - 8 != count * width) {
        error = "track " + std::to_string(track.number) +
                ": the chunk offset table does not match its count";
        return false;
    }
    read.box = &table;
    read.offsets.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        read.offsets[i] =
            width == 8 ? ReadU64(f.data() + 8 + 8 * i) : ReadU32(f.data() + 8 + 4 * i);
    return true;
}

void WriteOffsets(OffsetTable& table) {
    // The first 8 bytes, which hold version, flags and count, are kept; the count stays right
    // because the number of offsets never changes.
    const bool wide = table.box->type == kOffsets64Type;
    Bytes& f = table.box->fields;
    f.resize(8 + table.offsets.size() * (wide ? 8 : 4));
    for (std::size_t i = 0; i < table.offsets.size(); ++i) {
        if (wide)
            WriteU64(f.data() + 8 + 8 * i, table.offsets[i]);
        else
            WriteU32(f.data() + 8 + 4 * i, static_cast<std::uint32_t>(table.offsets[i]));
    }
}

} // namespace

bool ApplyOutputMetadata(Box& moov, const ffvantor::OutputMetadata& metadata, bool quickTimeBrand,
                         std::vector<std::string>& warnings, std::string& error) {
    std::vector<Track> tracks;
    if (!OpenTracks(moov, tracks, error))
        return false;
    // Each kind of metadata is optional; an absent one leaves its boxes untouched.
    if (metadata.audio &&
        !WriteSpatialAudio(tracks, *metadata.audio, quickTimeBrand, warnings, error))
        return false;
    if (metadata.video && !WriteSphericalVideo(tracks, *metadata.video, error))
        return false;
    // Last: this may add a box to the movie box itself.
    return !metadata.alphaTag || WriteAlphaTag(moov, *metadata.alphaTag, error);
}

bool MoveChunkOffsets(Box& moov, std::uint64_t oldStart, std::uint64_t oldEnd, std::string& error) {
    std::vector<Track> tracks;
    if (!OpenTracks(moov, tracks, error))
        return false;
    std::vector<OffsetTable> tables;
    for (const Track& track : tracks) {
        // 'saio' holds file positions that are not adjusted here, so any track that has one stops
        // the move.
        if (FirstChild(*track.sampleTable, kAuxiliaryOffsetsType)) {
            error = "track " + std::to_string(track.number) +
                    " has sample auxiliary information at fixed offsets, which this encoder "
                    "cannot move";
            return false;
        }
        for (Box& table : track.sampleTable->children) {
            if (table.type != kOffsetsType && table.type != kOffsets64Type)
                continue;
            if (!ReadOffsets(track, table, tables.emplace_back(), error))
                return false;
            for (const std::uint64_t offset : tables.back().offsets) {
                // An offset inside the old movie box could not be shifted to any meaningful place,
                // so it is refused.
                if (offset >= oldStart && offset < oldEnd) {
                    error = "track " + std::to_string(track.number) +
                            " has a chunk offset inside the movie box";
                    return false;
                }
            }
        }
    }

    const auto oldSize = static_cast<std::int64_t>(oldEnd - oldStart);
    std::int64_t shift = 0;
    // Widening a table adds 4 bytes per entry to the movie box, which raises the shift again.
    // Example: the box grows from 1000 to 1040 bytes, so the shift is 40; an 'stco' offset of
    // 0xFFFFFFF0 behind the box would pass 32 bits, so its 500-entry table widens. The shift then
    // becomes 2040, and the loop repeats until no table widens. Each table widens at most once,
    // since 'co64' tables are skipped.
    for (bool widened = true; widened;) {
        shift = static_cast<std::int64_t>(moov.Size()) - oldSize;
        widened = false;
        for (OffsetTable& table : tables) {
            if (table.box->type != kOffsetsType)
                continue;
            const bool overflows =
                std::any_of(table.offsets.begin(), table.offsets.end(), [&](std::uint64_t o) {
                    return o >= oldEnd && static_cast<std::int64_t>(o) + shift >
                                              std::numeric_limits<std::uint32_t>::max();
                });
            if (overflows) {
                table.box->type = kOffsets64Type;
                // The resize gives the table its 64-bit length before the next pass takes the
                // movie box's size.
                table.box->fields.resize(8 + table.offsets.size() * 8);
                widened = true;
            }
        }
    }
    for (OffsetTable& table : tables) {
        for (std::uint64_t& offset : table.offsets) {
            // Offsets in front of the old movie box keep their place.
            if (offset < oldEnd)
                continue;
            if (shift > 0 && offset > std::numeric_limits<std::uint64_t>::max() -
                                          static_cast<std::uint64_t>(shift)) {
                error = "a chunk offset would pass the largest file position";
                return false;
            }
            // A negative shift converts to a large unsigned value, and the addition wraps into a
            // subtraction: a shift of -16 moves 5000 to 4984.
            offset += static_cast<std::uint64_t>(shift);
        }
        // Every table is written back, so that widened tables get their 8-byte entries.
        WriteOffsets(table);
    }
    return true;
}

} // namespace tvx::boxes
