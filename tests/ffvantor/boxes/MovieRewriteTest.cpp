// The rewrite of a finished movie on small movies built here: where the new boxes go, how the
// media is found again afterwards, and that a file it cannot or may not finish is left as it was.

#include "ffvantor/boxes/MovieRewrite.h"

#include "SyntheticMovie.h"
#include "tests/shared/BoxList.h"
#include "tests/shared/ScratchFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace fs = std::filesystem;
using tvx::boxes::RewriteOutcome;
using tvx::boxes::WriteOutputMetadata;
using tvx::ffvantor::OutputMetadata;
using tvx::ffvantor::SpatialAudio;
using tvx::ffvantor::SphericalVideo;
using tvx::ffvantor::StereoLayout;
using tvx::test::Be16;
using tvx::test::Be32;
using tvx::test::BigEndian32;
using tvx::test::Box;
using tvx::test::BoxLister;
using tvx::test::FullBox;
using tvx::test::ListedBox;
using tvx::test::ReadFile;
using tvx::test::ScratchFolder;
using tvx::test::WriteFile;
using tvx::test::encoder::SyntheticMovie;

// Sets all three parts of the metadata, so one rewrite adds the stereo and spherical boxes,
// spatial audio and the alpha tag. The defaults are a top-bottom layout, the four-channel map in
// order, and a premultiplied tag.
OutputMetadata Everything(StereoLayout layout = StereoLayout::TopBottom,
                          std::array<std::uint32_t, 4> map = {0, 1, 2, 3},
                          std::string alpha = "premul:0xFFFFFF") {
    OutputMetadata metadata;
    metadata.video = SphericalVideo{layout, true, false, true};
    metadata.audio = SpatialAudio{map};
    metadata.alphaTag = alpha;
    return metadata;
}

// Every chunk offset of the file with the table it came from, read by the tests' own lister.
std::vector<std::pair<std::string, std::uint64_t>> ChunkOffsets(const BoxLister& boxes) {
    // Reads the tables in the order the lister found them. In the synthetic movie that is the
    // video table first and the sound table last, which ExpectChunksFound relies on.
    std::vector<std::pair<std::string, std::uint64_t>> offsets;
    for (const ListedBox& box : boxes.boxes) {
        if (box.type != "stco" && box.type != "co64")
            continue;
        // Both tables are full boxes: four bytes of version and flags, the entry count at byte 4,
        // then the entries from byte 8. An stco entry is 4 bytes. A co64 entry is 8 bytes, read as
        // two big-endian halves with the high half first, so entry 1 of a co64 spans bytes 16 to
        // 23.
        const std::uint32_t count = BigEndian32(box.payload, 4);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (box.type == "stco")
                offsets.emplace_back(box.type, BigEndian32(box.payload, 8 + 4 * i));
            else
                offsets.emplace_back(box.type,
                                     (std::uint64_t(BigEndian32(box.payload, 8 + 8 * i)) << 32) |
                                         BigEndian32(box.payload, 12 + 8 * i));
        }
    }
    return offsets;
}

// A box whose path is just its own type has no parent, so this keeps the top-level boxes in file
// order.
std::vector<std::string> TopLevel(const BoxLister& boxes) {
    std::vector<std::string> types;
    for (const ListedBox& box : boxes.boxes) {
        if (box.path == box.type)
            types.push_back(box.type);
    }
    return types;
}

// The media of the synthetic movie is still where its tables say.
void ExpectChunksFound(const std::string& file) {
    // `file` holds the file's bytes, not its path. The first offset is the video table's first
    // chunk and the last offset is the sound table's last chunk.
    const BoxLister boxes(file);
    const auto offsets = ChunkOffsets(boxes);
    ASSERT_FALSE(offsets.empty());
    // The 11 bytes at each offset must be the mark the synthetic movie wrote at the start of that
    // chunk.
    EXPECT_EQ(file.compare(offsets[0].second, 11, SyntheticMovie::kVideoMark), 0);
    EXPECT_EQ(file.compare(offsets.back().second, 11, SyntheticMovie::kSoundMark), 0);
}

// Put always writes to clip.mov in the scratch folder. The tests check `folder.Names()` to be sure
// the rewrite left no second file beside it.
class MovieRewrite : public testing::Test {
protected:
    fs::path Put(const std::string& bytes) {
        const fs::path path = folder / "clip.mov";
        WriteFile(path, bytes);
        return path;
    }
    ScratchFolder folder{"tvx-ffvantor"};
};

// With the movie box last, the media sits in front of it and must not move, so every chunk offset
// keeps its value.
TEST_F(MovieRewrite, AMovieBehindItsMediaIsAppendedAndTheOldOneFreed) {
    SyntheticMovie movie;
    movie.soundVersion = 0;
    const std::string before = movie.Build();
    const fs::path path = Put(before);
    const BoxLister old(before);
    // The 4 subtracted reach back from the type to the box's size field. The movie is last, so
    // from there to the end of the file is all old movie.
    const size_t oldMovieAt = before.find("moov") - 4;
    const size_t oldMovieSize = before.size() - oldMovieAt;

    const auto result = WriteOutputMetadata(path, Everything());
    ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    const std::string after = ReadFile(path);
    // Nothing in front of the old movie box moved; the old one became free space of its size.
    EXPECT_EQ(after.compare(0, oldMovieAt, before, 0, oldMovieAt), 0);
    // Only the type word changed: its size field at `oldMovieAt` and its contents behind the
    // header are the old bytes. A reader therefore skips exactly the old movie's length.
    EXPECT_EQ(after.substr(oldMovieAt + 4, 4), "free");
    EXPECT_EQ(
        after.compare(oldMovieAt + 8, oldMovieSize - 8, before, oldMovieAt + 8, oldMovieSize - 8),
        0);
    const BoxLister boxes(after);
    EXPECT_FALSE(boxes.broken);
    EXPECT_EQ(TopLevel(boxes), (std::vector<std::string>{"ftyp", "mdat", "free", "moov"}));
    EXPECT_EQ(ChunkOffsets(boxes), ChunkOffsets(old));
    ExpectChunksFound(after);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"clip.mov"});
}

// With the movie box in front, the grown movie pushes the media back, so every chunk offset must
// move by the growth.
TEST_F(MovieRewrite, AMovieInFrontStaysInFrontAndEveryChunkOffsetMoves) {
    SyntheticMovie movie;
    movie.movieFirst = true;
    movie.soundVersion = 0;
    const std::string before = movie.Build();
    const fs::path path = Put(before);

    const auto result = WriteOutputMetadata(path, Everything());
    ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    const std::string after = ReadFile(path);
    const BoxLister boxes(after);
    EXPECT_FALSE(boxes.broken);
    EXPECT_EQ(TopLevel(boxes), (std::vector<std::string>{"ftyp", "moov", "mdat"}));
    ExpectChunksFound(after);
    // The media itself came over whole.
    EXPECT_EQ(after.substr(after.size() - 30), before.substr(before.size() - 30));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"clip.mov"});
}

// The far offset is the video table's second entry, just under the 32-bit limit. Moving it by any
// growth over 0xFF passes 0xFFFFFFFF, so the table can only hold it as co64.
TEST_F(MovieRewrite, ATableThatWouldPass32BitsBecomesA64BitOne) {
    SyntheticMovie movie;
    movie.movieFirst = true;
    movie.soundVersion = 0;
    movie.farOffsets = {0xFFFFFF00u};
    const std::string before = movie.Build();
    const fs::path path = Put(before);
    OutputMetadata metadata;
    metadata.video = SphericalVideo{StereoLayout::LeftRight, false, true, false};

    const auto result = WriteOutputMetadata(path, metadata);
    ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    const std::string after = ReadFile(path);
    const BoxLister boxes(after);
    // `grown` is measured from the finished movie box, so it includes the four bytes each widened
    // video entry gains. For example, a growth of 300 puts the far chunk at 0xFFFFFF00 + 0x12C =
    // 0x10000002C.
    const std::uint64_t grown =
        boxes.OfType("moov")[0].payload.size() - BoxLister(before).OfType("moov")[0].payload.size();
    const auto offsets = ChunkOffsets(boxes);
    ASSERT_EQ(offsets.size(), 3u);
    // The video table grew to 64 bits, which the move includes; the sound table did not need to.
    EXPECT_EQ(offsets[0].first, "co64");
    EXPECT_EQ(offsets[1], (std::pair<std::string, std::uint64_t>("co64", 0xFFFFFF00u + grown)));
    EXPECT_GT(offsets[1].second, 0xFFFFFFFFu);
    EXPECT_EQ(offsets[2].first, "stco");
    ExpectChunksFound(after);
}

// This layout is ftyp, mdat, moov, then a second mdat.
TEST_F(MovieRewrite, MediaInFrontOfTheMovieStaysWhereItIs) {
    // ftyp, mdat, moov, mdat: the offsets into the first media box keep their value, those into
    // the second move with it.
    SyntheticMovie movie;
    movie.soundVersion = 0;
    // The file is built once with a placeholder far offset, to learn its size with a video table
    // of the same length. Its end is where the extra media box's header will begin.
    movie.farOffsets = {0};
    // The +8 skips that box's size and type, so `late` points at the first byte of "LATE-CHUNK".
    const std::uint32_t late = std::uint32_t(movie.Build().size()) + 8;
    movie.farOffsets = {late};
    movie.extraTopLevel = Box("mdat", "LATE-CHUNK");
    const std::string before = movie.Build();
    ASSERT_EQ(before.compare(late, 10, "LATE-CHUNK"), 0);
    const fs::path path = Put(before);

    const auto result = WriteOutputMetadata(path, Everything());
    ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    const std::string after = ReadFile(path);
    const auto offsets = ChunkOffsets(BoxLister(after));
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[0].second, ChunkOffsets(BoxLister(before))[0].second);
    // The second media box lies behind the grown movie, so its chunk moves forward. The ASSERT
    // above already proved that `late` was right before the rewrite.
    EXPECT_GT(offsets[1].second, late);
    EXPECT_EQ(after.compare(offsets[1].second, 10, "LATE-CHUNK"), 0);
    ExpectChunksFound(after);
}

// Asks for version 1 as well, and for a 4-channel map with the last two channels swapped, so the
// map's order shows in the SA3D payload.
TEST_F(MovieRewrite, WhatIsWrittenSitsWhereReadersLookForIt) {
    SyntheticMovie movie;
    movie.soundVersion = 0;
    const fs::path path = Put(movie.Build());
    OutputMetadata metadata = Everything(StereoLayout::TopBottom, {0, 1, 3, 2});
    metadata.video->version1 = true;
    metadata.video->halfSphere = false;

    ASSERT_EQ(WriteOutputMetadata(path, metadata).outcome, RewriteOutcome::Written);
    const BoxLister boxes(ReadFile(path));
    const std::string entry = "moov/trak/mdia/minf/stbl/stsd/avc1/";
    ASSERT_EQ(boxes.OfType("st3d").size(), 1u);
    EXPECT_EQ(boxes.OfType("st3d")[0].path, entry + "st3d");
    // Four bytes of version and flags, then the stereo mode. Top-bottom is written as 1 here;
    // left-right is written as 2 in the later test.
    EXPECT_EQ(boxes.OfType("st3d")[0].payload, Be32(0) + std::string(1, '\x01'));
    ASSERT_EQ(boxes.OfType("equi").size(), 1u);
    EXPECT_EQ(boxes.OfType("equi")[0].path, entry + "sv3d/proj/equi");
    // Version and flags, then four zero projection bounds.
    EXPECT_EQ(boxes.OfType("equi")[0].payload, Be32(0) + Be32(0) + Be32(0) + Be32(0) + Be32(0));
    EXPECT_EQ(boxes.OfType("svhd").size(), 1u);
    EXPECT_EQ(boxes.OfType("prhd").size(), 1u);
    // Version 1 in the track itself.
    ASSERT_EQ(boxes.OfType("uuid").size(), 1u);
    EXPECT_EQ(boxes.OfType("uuid")[0].path, "moov/trak/uuid");
    EXPECT_NE(boxes.OfType("uuid")[0].payload.find(
                  "<GSpherical:StereoMode>top-bottom</GSpherical:StereoMode>"),
              std::string::npos);
    // Spatial audio after the sound description's own boxes.
    ASSERT_EQ(boxes.OfType("SA3D").size(), 1u);
    EXPECT_EQ(boxes.OfType("SA3D")[0].path, "moov/trak/mdia/minf/stbl/stsd/sowt/SA3D");
    // A version byte and a type byte, order 1, two more bytes, 4 channels, then the map exactly as
    // asked: 0, 1, 3, 2.
    EXPECT_EQ(boxes.OfType("SA3D")[0].payload, std::string("\0\0", 2) + Be32(1) +
                                                   std::string("\0\0", 2) + Be32(4) + Be32(0) +
                                                   Be32(1) + Be32(3) + Be32(2));
    EXPECT_EQ(boxes.OfType("chan").size(), 1u);
    // The alpha tag: one key in the movie's user data, after what was there, before its end.
    const auto meta = boxes.OfType("meta");
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_EQ(meta[0].path, "moov/udta/meta");
    const auto userData = boxes.OfType("udta");
    ASSERT_EQ(userData.size(), 1u);
    // The user data keeps four zero bytes at its end. Finding ©swr at byte 4 shows that the child
    // already there is still first, since its type follows its size. The new meta box therefore
    // goes between that child and the closing zeros.
    EXPECT_EQ(userData[0].payload.substr(userData[0].payload.size() - 4), Be32(0));
    EXPECT_EQ(userData[0].payload.find("\xA9swr"), 4u);
    ASSERT_EQ(boxes.OfType("keys").size(), 1u);
    // Version and flags, one key, then the key entry. Its size of 19 is 4 for the size, 4 for
    // "mdta" and 11 for "adobe_alpha".
    EXPECT_EQ(boxes.OfType("keys")[0].payload,
              Be32(0) + Be32(1) + Be32(19) + "mdta" + "adobe_alpha");
    ASSERT_EQ(boxes.OfType("data").size(), 1u);
    // The path continues with the item's type, which is the key's index as four bytes.
    // OtherKeysOfTheMetadataBoxStay checks index 2 there.
    EXPECT_EQ(boxes.OfType("data")[0].path.substr(0, 20), "moov/udta/meta/ilst/");
    // Data type 1 and locale 0 precede the tag's text.
    EXPECT_EQ(boxes.OfType("data")[0].payload, Be32(1) + Be32(0) + "premul:0xFFFFFF");
}

TEST_F(MovieRewrite, AMonoPictureGetsNoStereoBoxes) {
    SyntheticMovie movie;
    const fs::path path = Put(movie.Build());
    OutputMetadata metadata;
    // A mono picture still gets the spherical box, and the version 1 XML simply leaves out its
    // stereo mode.
    metadata.video = SphericalVideo{StereoLayout::Mono, false, true, true};
    ASSERT_EQ(WriteOutputMetadata(path, metadata).outcome, RewriteOutcome::Written);
    const BoxLister boxes(ReadFile(path));
    EXPECT_TRUE(boxes.OfType("st3d").empty());
    EXPECT_EQ(boxes.OfType("sv3d").size(), 1u);
    ASSERT_EQ(boxes.OfType("uuid").size(), 1u);
    EXPECT_EQ(boxes.OfType("uuid")[0].payload.find("StereoMode"), std::string::npos);
}

TEST_F(MovieRewrite, WritingAgainLeavesOneSetWithTheLaterValues) {
    SyntheticMovie movie;
    movie.movieFirst = true;
    movie.soundVersion = 1;
    const fs::path path = Put(movie.Build());
    OutputMetadata first = Everything();
    first.video->version1 = true;
    first.video->halfSphere = false;
    ASSERT_EQ(WriteOutputMetadata(path, first).outcome, RewriteOutcome::Written);
    // The second write changes the layout, the channel map and the tag, and no longer asks for
    // version 1. Its boxes must replace the first set, not sit beside it.
    ASSERT_EQ(WriteOutputMetadata(
                  path, Everything(StereoLayout::LeftRight, {0, 1, 3, 2}, "straight:0x000000"))
                  .outcome,
              RewriteOutcome::Written);

    const std::string after = ReadFile(path);
    const BoxLister boxes(after);
    EXPECT_TRUE(boxes.OfType("uuid").empty()) << "the second line asked for version 2 only";
    ASSERT_EQ(boxes.OfType("st3d").size(), 1u);
    EXPECT_EQ(boxes.OfType("st3d")[0].payload.back(), '\x02');
    EXPECT_EQ(boxes.OfType("sv3d").size(), 1u);
    ASSERT_EQ(boxes.OfType("SA3D").size(), 1u);
    // In SA3D the map starts at byte 12: 2 bytes, the 4-byte order, 2 bytes, then the 4-byte
    // channel count.
    EXPECT_EQ(boxes.OfType("SA3D")[0].payload.substr(12), Be32(0) + Be32(1) + Be32(3) + Be32(2));
    EXPECT_EQ(boxes.OfType("meta").size(), 1u);
    ASSERT_EQ(boxes.OfType("keys").size(), 1u);
    // The key count at byte 4 is still 1, so the alpha key was replaced rather than added again.
    EXPECT_EQ(BigEndian32(boxes.OfType("keys")[0].payload, 4), 1u);
    ASSERT_EQ(boxes.OfType("data").size(), 1u);
    EXPECT_EQ(boxes.OfType("data")[0].payload.substr(8), "straight:0x000000");
    ExpectChunksFound(after);
    // The same line once more finds nothing to change and leaves the file alone.
    const auto unchanged = fs::last_write_time(path);
    ASSERT_EQ(WriteOutputMetadata(
                  path, Everything(StereoLayout::LeftRight, {0, 1, 3, 2}, "straight:0x000000"))
                  .outcome,
              RewriteOutcome::Written);
    EXPECT_EQ(ReadFile(path), after);
    EXPECT_EQ(fs::last_write_time(path), unchanged);
}

// The children of the video description, in their order.
std::vector<std::string> VideoEntryChildren(const std::string& file) {
    // Only direct children of the avc1 entry match, since boxes nested in sv3d have longer paths.
    const std::string entry = "moov/trak/mdia/minf/stbl/stsd/avc1/";
    std::vector<std::string> types;
    for (const ListedBox& box : BoxLister(file).boxes) {
        if (box.path == entry + box.type)
            types.push_back(box.type);
    }
    return types;
}

struct EntryOrderCase {
    const char* name;
    // These bytes are put straight behind avcC in the synthetic video description.
    std::string after;                 // boxes behind avcC before the rewrite
    std::vector<std::string> expected; // the description's children afterwards
};

void PrintTo(const EntryOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SphericalVideoPlace : public testing::TestWithParam<EntryOrderCase> {};

// Readers of spherical video look for st3d and sv3d behind the codec's own boxes and in front of
// the optional ones, as ffmpeg writes them; a file rewritten again keeps them there.
TEST_P(SphericalVideoPlace, StereoAndSphericalBoxesGoBeforeTheOptionalOnes) {
    // The second pass changes the layout, so the boxes are rewritten with new contents. They must
    // still end up in the same place, not be appended behind the optional ones.
    ScratchFolder folder{"tvx-ffvantor"};
    SyntheticMovie movie;
    movie.soundVersion = 0;
    movie.extraInVideoEntry = GetParam().after;
    const fs::path path = folder / "clip.mov";
    WriteFile(path, movie.Build());
    OutputMetadata metadata;
    metadata.video = SphericalVideo{StereoLayout::LeftRight, false, true, true};
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2)
            metadata.video->layout = StereoLayout::TopBottom;
        const auto result = WriteOutputMetadata(path, metadata);
        ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
        EXPECT_EQ(VideoEntryChildren(ReadFile(path)), GetParam().expected) << "pass " << pass;
    }
    ExpectChunksFound(ReadFile(path));
}

// pasp and btrt are moved behind the new boxes, fiel and colr stay in front, and clap stays
// behind. Boxes already in place are replaced rather than doubled.
INSTANTIATE_TEST_SUITE_P(
    MovieRewrite, SphericalVideoPlace,
    testing::Values(
        EntryOrderCase{"NothingElse", "", {"avcC", "st3d", "sv3d"}},
        EntryOrderCase{"AspectAndBitRate",
                       Box("pasp", Be32(1) + Be32(1)) + Box("btrt", std::string(12, '\0')),
                       {"avcC", "st3d", "sv3d", "pasp", "btrt"}},
        EntryOrderCase{"ColourFieldsThenCleanAperture",
                       Box("fiel", "\x01\x00") + Box("colr", "nclc" + Be16(1) + Be16(1) + Be16(1)) +
                           Box("clap", std::string(32, '\0')),
                       {"avcC", "fiel", "colr", "st3d", "sv3d", "clap"}},
        EntryOrderCase{"AlreadyWhereFfmpegPutsThem",
                       Box("st3d", Be32(0) + std::string(1, '\x02')) +
                           Box("sv3d", Box("svhd", Be32(0) + std::string(1, '\0'))) +
                           Box("pasp", Be32(1) + Be32(1)) + Box("btrt", std::string(12, '\0')),
                       {"avcC", "st3d", "sv3d", "pasp", "btrt"}}),
    [](const testing::TestParamInfo<EntryOrderCase>& info) { return info.param.name; });

TEST_F(MovieRewrite, OtherKeysOfTheMetadataBoxStay) {
    SyntheticMovie movie;
    const std::string handler =
        FullBox("hdlr", Be32(0) + "mdta" + std::string(12, '\0') + std::string(1, '\0'));
    // A key entry of 17 bytes: 8 for the size and "mdta", plus 9 for "com.title".
    const std::string keys = FullBox("keys", Be32(1) + Be32(8 + 9) + "mdta" + "com.title");
    // One item under key 1, holding the text "Sunrise".
    const std::string items = Box("ilst", Box(Be32(1), Box("data", Be32(1) + Be32(0) + "Sunrise")));
    std::string bytes = movie.Build();
    // Put a keyed metadata box of someone else's into the user data (sizes grow along the path).
    const std::string meta = FullBox("meta", handler + keys + items);
    // udta lies inside moov, so both headers sit in front of the insertion point at `userData +
    // 8`. Their positions stay valid after the insert.
    const size_t userData = bytes.find("udta") - 4;
    const size_t movieAt = bytes.find("moov") - 4;
    bytes.insert(userData + 8, meta);
    // Only moov and udta contain the new box, so only their sizes grow by its length.
    for (const size_t at : {userData, movieAt})
        bytes.replace(at, 4, Be32(BigEndian32(bytes, at) + std::uint32_t(meta.size())));
    const fs::path path = Put(bytes);
    ASSERT_FALSE(BoxLister(bytes).broken);

    OutputMetadata metadata;
    metadata.alphaTag = "straight:0x336699";
    const auto result = WriteOutputMetadata(path, metadata);
    ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    const BoxLister boxes(ReadFile(path));
    EXPECT_EQ(boxes.OfType("meta").size(), 1u);
    ASSERT_EQ(boxes.OfType("keys").size(), 1u);
    // The foreign key keeps its place as entry 1, and the alpha key is appended as entry 2.
    EXPECT_EQ(boxes.OfType("keys")[0].payload, Be32(0) + Be32(2) + Be32(17) + "mdta" + "com.title" +
                                                   Be32(19) + "mdta" + "adobe_alpha");
    const auto data = boxes.OfType("data");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].payload.substr(8), "Sunrise");
    EXPECT_EQ(data[1].payload.substr(8), "straight:0x336699");
    // The new item is keyed 2, the index of the alpha key in the merged table.
    EXPECT_EQ(data[1].path.substr(20, 4), Be32(2));
}

struct SoundCase {
    const char* name;
    int version;
    std::string brand;
    // This is the path where the SA3D box must be found afterwards.
    std::string entryPath; // where the lister finds SA3D
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundDescriptions : public testing::TestWithParam<SoundCase> {};

// Each sound description version has fixed fields of a different length in front of its child
// boxes. If SA3D were placed by the wrong length, the lister would find the boxes broken or chan
// changed.
TEST_P(SoundDescriptions, SpatialAudioFollowsTheFixedFieldsOfEveryVersion) {
    ScratchFolder folder{"tvx-ffvantor"};
    SyntheticMovie movie;
    movie.soundVersion = GetParam().version;
    movie.brand = GetParam().brand;
    const fs::path path = folder / "sound.mov";
    WriteFile(path, movie.Build());
    OutputMetadata metadata;
    metadata.audio = SpatialAudio{};
    const auto result = WriteOutputMetadata(path, metadata);
    ASSERT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    const BoxLister boxes(ReadFile(path));
    EXPECT_FALSE(boxes.broken);
    ASSERT_EQ(boxes.OfType("SA3D").size(), 1u);
    EXPECT_EQ(boxes.OfType("SA3D")[0].path, GetParam().entryPath);
    // The description's own box is still whole beside it.
    ASSERT_EQ(boxes.OfType("chan").size(), 1u);
    // The chan box has four bytes of version and flags and eight bytes of zero fields. They must
    // come through unchanged.
    EXPECT_EQ(boxes.OfType("chan")[0].payload, std::string(12, '\0'));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SoundDescriptions,
    testing::Values(SoundCase{"QuickTime0", 0, "qt  ", "moov/trak/mdia/minf/stbl/stsd/sowt/SA3D"},
                    SoundCase{"QuickTime1", 1, "qt  ", "moov/trak/mdia/minf/stbl/stsd/sowt/SA3D"},
                    SoundCase{"QuickTime2", 2, "qt  ", "moov/trak/mdia/minf/stbl/stsd/sowt/SA3D"},
                    SoundCase{"Mpeg4", 0, "isom", "moov/trak/mdia/minf/stbl/stsd/sowt/SA3D"}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// A default synthetic movie has no sound track. The rewrite still counts as written, but leaves
// the file byte for byte as it was, with one warning.
TEST_F(MovieRewrite, AFileWithoutSoundGetsAWarningForSpatialAudioAndStaysAsItWas) {
    SyntheticMovie movie;
    const std::string before = movie.Build();
    const fs::path path = Put(before);
    OutputMetadata metadata;
    metadata.audio = SpatialAudio{};
    const auto result = WriteOutputMetadata(path, metadata);
    EXPECT_EQ(result.outcome, RewriteOutcome::Written) << result.error;
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("no sound track"), std::string::npos);
    EXPECT_EQ(ReadFile(path), before);
}

// A file the rewrite cannot read is refused, and left as it was.
struct BadFileCase {
    const char* name;
    std::function<std::string()> make;
    std::string why; // a part of the error
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

// Overwrites four bytes at `delta` from the first occurrence of `find`. Used on a box type, a
// delta of -4 hits its size field, 4 the word after the type, and 8 the word after a full box's
// version and flags.
std::string Patched(std::string bytes, const std::string& find, int delta, std::uint32_t value) {
    const size_t at = bytes.find(find);
    bytes.replace(at + delta, 4, Be32(value));
    return bytes;
}

// The movie box comes in front of the media, so a rewrite moves the media.
std::string Faststart() {
    SyntheticMovie movie;
    movie.movieFirst = true;
    movie.soundVersion = 0;
    return movie.Build();
}

// The media comes first and the movie box is at the end.
std::string MovieLast() {
    SyntheticMovie movie;
    movie.soundVersion = 0;
    return movie.Build();
}

class BadFiles : public testing::TestWithParam<BadFileCase> {};

// A refusal must return Failed with a reason, keep the bytes, and leave nothing beside the file.
TEST_P(BadFiles, AreRefusedAndLeftAsTheyWere) {
    ScratchFolder folder{"tvx-ffvantor"};
    const fs::path path = folder / "bad.mov";
    const std::string before = GetParam().make();
    WriteFile(path, before);
    const auto result = WriteOutputMetadata(path, Everything());
    EXPECT_EQ(result.outcome, RewriteOutcome::Failed);
    EXPECT_NE(result.error.find(GetParam().why), std::string::npos) << result.error;
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"bad.mov"});
}

// Each case breaks one rule the rewrite checks before it writes anything.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFiles,
    testing::Values(
        BadFileCase{"Empty", [] { return std::string(); }, "no movie box"},
        BadFileCase{"NotAMovie", [] { return std::string("GIF89a, not a movie at all"); },
                    "claims"},
        BadFileCase{"CutInsideTheMovieBox",
                    [] {
                        // Removing 40 bytes from the end cuts the last box, so moov claims more
                        // than is left.
                        const std::string whole = MovieLast();
                        return whole.substr(0, whole.size() - 40);
                    },
                    "'moov' claims"},
        BadFileCase{"StrayBytesAtTheEnd", [] { return MovieLast() + "abc"; }, "stray bytes"},
        BadFileCase{"TwoMovieBoxes",
                    [] {
                        const std::string whole = MovieLast();
                        // Appends a second copy of the movie box, from its size field to the end.
                        return whole + whole.substr(whole.find("moov") - 4);
                    },
                    "more than one movie box"},
        BadFileCase{"ATrackLargerThanTheMovie",
                    [] { return Patched(MovieLast(), "trak", -4, 1u << 30); }, "'trak' claims"},
        BadFileCase{"ABoxSmallerThanItsHeader", [] { return Patched(MovieLast(), "mdia", -4, 5); },
                    "less than its own header"},
        BadFileCase{"AHugeSixtyFourBitSize",
                    [] {
                        // A size of 1 means a 64-bit size follows the type. Its high half is set
                        // to 0x7FFFFFFF, far beyond the file.
                        std::string bytes = Patched(MovieLast(), "stbl", -4, 1);
                        return Patched(bytes, "stbl", 4, 0x7FFFFFFF);
                    },
                    "'stbl' claims"},
        BadFileCase{"ABoxThatClaimsTheRestOfTheFileInsideAnother",
                    [] { return Patched(MovieLast(), "dinf", -4, 0); }, "rest of the file"},
        BadFileCase{"TooFewSampleDescriptions", [] { return Patched(MovieLast(), "stsd", 8, 2); },
                    "do not match their count"},
        BadFileCase{"AChunkTableLongerThanItsBox",
                    [] { return Patched(Faststart(), "stco", 8, 1000); },
                    "does not match its count"},
        BadFileCase{"AnIndexedPictureWithoutItsColourTable",
                    // Depth 8 with colour table 0: QuickTime puts the table in the description,
                    // and what is there instead says 25,412 colours.
                    [] { return Patched(MovieLast(), "avc1", 4 + 74, 0x00080000); },
                    "colour table of 'avc1' is cut off"},
        BadFileCase{"AChunkOffsetIntoTheMovieBox",
                    [] {
                        const std::string bytes = Faststart();
                        // The first chunk offset is pointed 10 bytes into the movie box, which in
                        // a movie-first file lies before the media.
                        return Patched(bytes, "stco", 12, std::uint32_t(bytes.find("moov")) + 10);
                    },
                    "chunk offset inside the movie box"},
        BadFileCase{"AFragmentedMovie",
                    [] {
                        SyntheticMovie movie;
                        movie.movieFirst = true;
                        movie.soundVersion = 0;
                        movie.extraTopLevel = Box("moof", Box("mfhd", Be32(0) + Be32(1)));
                        return movie.Build();
                    },
                    "fragmented"},
        BadFileCase{"AuxiliaryOffsetsThatWouldBreak",
                    [] {
                        SyntheticMovie movie;
                        movie.movieFirst = true;
                        // In a movie-first file the media moves, and an saio box there is refused.
                        movie.extraInStbl = FullBox("saio", Be32(0));
                        return movie.Build();
                    },
                    "auxiliary information"},
        BadFileCase{"TwoChannelsForAmbisonics",
                    [] {
                        SyntheticMovie movie;
                        movie.soundVersion = 0;
                        movie.soundChannels = 2;
                        // Everything asks for a 4-channel map, so a 2-channel sound track is
                        // refused.
                        return movie.Build();
                    },
                    "2 channels"},
        BadFileCase{"AnUnknownSoundVersion",
                    [] {
                        SyntheticMovie movie;
                        movie.soundVersion = 3;
                        return movie.Build();
                    },
                    "version 3"},
        BadFileCase{"NoVideoTrack",
                    [] {
                        std::string bytes = MovieLast();
                        const size_t at = bytes.find("vide");
                        // The first "vide" in this file is the video track's handler type.
                        // Renaming it leaves no video track.
                        return bytes.replace(at, 4, "text");
                    },
                    "no video track"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// What a writer killed at some moment leaves: only a file whose boxes are all there, the movie
// box among them, passes for finished.
struct FinishedCase {
    const char* name;
    std::function<std::string()> bytes;
    bool finished;
};

void PrintTo(const FinishedCase& c, std::ostream* os) {
    *os << c.name;
}

class FinishedMovie : public testing::TestWithParam<FinishedCase> {};

// HoldsFinishedMovie is asked about the file on disk, not about bytes passed in.
TEST_P(FinishedMovie, IsOneWhoseBoxesAreAllThere) {
    ScratchFolder folder{"tvx-ffvantor"};
    const fs::path path = folder / "clip.mov";
    WriteFile(path, GetParam().bytes());
    EXPECT_EQ(tvx::boxes::HoldsFinishedMovie(path.string()), GetParam().finished);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FinishedMovie,
    testing::Values(FinishedCase{"MovieLast", MovieLast, true},
                    FinishedCase{"Faststart", Faststart, true},
                    // Killed while it wrote the movie box at the end.
                    FinishedCase{"MovieCutShort",
                                 [] {
                                     const std::string bytes = MovieLast();
                                     return bytes.substr(0, bytes.size() - 10);
                                 },
                                 false},
                    // Killed before its trailer: the media box still fills the rest of the file
                    // and no movie box follows.
                    FinishedCase{"NoMovieYet",
                                 [] {
                                     const std::string bytes = MovieLast();
                                     const std::string media = bytes.substr(bytes.find("mdat") - 4);
                                     std::string open = Box("ftyp", "qt  " + Be32(0x200) + "qt  ");
                                     // A media box of size 0 runs to the end of the file. Forty
                                     // bytes of media follow its header, and no movie box comes
                                     // after.
                                     return open + Be32(0) + "mdat" + media.substr(8, 40);
                                 },
                                 false},
                    FinishedCase{"Empty", [] { return std::string(); }, false}),
    [](const testing::TestParamInfo<FinishedCase>& info) { return std::string(info.param.name); });

// A missing path and a directory both count as no finished movie.
TEST(FinishedMovieOf, WhatIsNoFileIsNone) {
    ScratchFolder folder{"tvx-ffvantor"};
    EXPECT_FALSE(tvx::boxes::HoldsFinishedMovie((folder / "missing.mov").string()));
    fs::create_directory(folder / "folder.mov");
    EXPECT_FALSE(tvx::boxes::HoldsFinishedMovie((folder / "folder.mov").string()));
}

TEST(MovieRewritePaths, WhatIsNoFileIsRefused) {
    ScratchFolder folder{"tvx-ffvantor"};
    // A missing file is reported as one that cannot be opened.
    EXPECT_NE(WriteOutputMetadata((folder / "missing.mov").string(), Everything())
                  .error.find("cannot open the file"),
              std::string::npos);
    fs::create_directory(folder / "folder.mov");
    EXPECT_EQ(WriteOutputMetadata((folder / "folder.mov").string(), Everything()).outcome,
              RewriteOutcome::Failed);
}

// The link must still be a link afterwards, and the boxes must have been written into the file it
// points to.
TEST(MovieRewritePaths, ALinkedOutputIsRewrittenWhereItLies) {
    ScratchFolder folder{"tvx-ffvantor"};
    fs::create_directory(folder / "real");
    const fs::path real = folder / "real" / "clip.mov";
    WriteFile(real, Faststart());
    const fs::path link = folder / "clip.mov";
    fs::create_symlink(real, link);
    ASSERT_EQ(WriteOutputMetadata(link.string(), Everything()).outcome, RewriteOutcome::Written);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(BoxLister(ReadFile(real)).OfType("sv3d").size(), 1u);
}

TEST(MovieRewritePaths, ALongAndOddNameIsNoTrouble) {
    ScratchFolder folder{"tvx-ffvantor"};
    // The name is 250 bytes long, with a space, a double quote, a two-byte UTF-8 é, a backslash
    // and an apostrophe.
    const fs::path path = folder / (std::string(240, 'x') + " \"\xC3\xA9\\'.mov");
    const std::string before = Faststart();
    WriteFile(path, before);
    ASSERT_EQ(WriteOutputMetadata(path.string(), Everything()).outcome, RewriteOutcome::Written);
    EXPECT_GT(ReadFile(path).size(), before.size());
    // Only the renamed file itself may remain in the folder.
    EXPECT_EQ(folder.Names(), std::set<std::string>{path.filename().string()});
}

TEST(MovieRewritePaths, TheOutputKeepsItsPermissions) {
    ScratchFolder folder{"tvx-ffvantor"};
    const fs::path path = folder / "clip.mov";
    WriteFile(path, Faststart());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(WriteOutputMetadata(path.string(), Everything()).outcome, RewriteOutcome::Written);
    // The owner-read/write, group-read mode set above must survive the rewrite.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A stop at any point the rewrite looks for one leaves the file as it was and nothing beside it.
TEST(MovieRewriteStop, LeavesTheFileAsItWasWhereverItComes) {
    for (const bool movieFirst : {false, true}) {
        SCOPED_TRACE(movieFirst ? "movie first" : "movie last");
        int stopsSeen = 0;
        // `asked` counts the times the rewrite checks for a stop, and the callback answers yes at
        // check number `stopAt`. `stopAt` rises from 1 until a run finishes, so every stop point
        // is tried once per layout.
        for (int stopAt = 1;; ++stopAt) {
            ScratchFolder folder{"tvx-ffvantor"};
            const fs::path path = folder / "clip.mov";
            const std::string before = movieFirst ? Faststart() : MovieLast();
            WriteFile(path, before);
            int asked = 0;
            const auto result =
                WriteOutputMetadata(path, Everything(), [&] { return ++asked == stopAt; });
            EXPECT_EQ(folder.Names(), std::set<std::string>{"clip.mov"});
            if (result.outcome == RewriteOutcome::Written)
                break;
            ASSERT_EQ(result.outcome, RewriteOutcome::Stopped) << result.error;
            EXPECT_EQ(ReadFile(path), before) << "stopped at look " << stopAt;
            ++stopsSeen;
        }
        // At least two stopped runs show that the rewrite checks at two or more points.
        EXPECT_GE(stopsSeen, 2);
    }
}

// Bytes changed at random in the boxes never crash the rewrite, and whatever it refuses it
// leaves as it was.
TEST(MovieRewriteFuzz, DamagedFilesAreWrittenOrLeftAlone) {
    // The fixed seed makes every run damage the same bytes, so a failing round can be repeated.
    std::mt19937 random(2024);
    for (const bool movieFirst : {false, true}) {
        const std::string whole = movieFirst ? Faststart() : MovieLast();
        const size_t movieAt = whole.find("moov") - 4;
        int refused = 0;
        for (int round = 0; round < 400; ++round) {
            ScratchFolder folder{"tvx-ffvantor"};
            std::string bytes = whole;
            // Each round changes 1 to 4 bytes.
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i) {
                // Mostly inside the movie box, where the sizes and counts are.
                const size_t at = random() % 4 ? movieAt + random() % (whole.size() - movieAt) % 700
                                               : random() % bytes.size();
                bytes[std::min(at, bytes.size() - 1)] = char(random());
            }
            const fs::path path = folder / "fuzz.mov";
            WriteFile(path, bytes);
            const auto result = WriteOutputMetadata(path, Everything());
            EXPECT_EQ(folder.Names(), std::set<std::string>{"fuzz.mov"}) << "round " << round;
            // Written files are not checked further here. A refused one must give a reason and
            // keep every byte.
            if (result.outcome != RewriteOutcome::Written) {
                ++refused;
                EXPECT_FALSE(result.error.empty());
                EXPECT_EQ(ReadFile(path), bytes) << "round " << round;
            }
        }
        // The damage is real: a good share of the files must have been refused.
        EXPECT_GT(refused, 40);
    }
}

} // namespace
