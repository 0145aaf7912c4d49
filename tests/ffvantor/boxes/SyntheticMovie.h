#pragma once

// A tiny movie built in the test, box by box: a file type box, a video track and optionally a
// sound track whose chunk offsets point at marked bytes in a media data box, with the movie box
// in front of the media or behind it. Enough for the rewrite to work on, small enough to read.

#include "tests/shared/BoxBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::test::encoder {

struct SyntheticMovie {
    bool movieFirst = false;
    std::string brand = "qt  ";
    int soundVersion = -1; // -1: no sound track; else its description's version
    std::uint16_t soundChannels = 4;
    std::vector<std::uint32_t> farOffsets; // more video chunk offsets, pointing past the file
    std::string extraInStbl;               // boxes added to the video sample table
    std::string extraInVideoEntry;         // boxes after the video description's avcC
    std::string extraTopLevel;             // boxes after the media data

    static constexpr const char* kVideoMark = "VIDEO-CHUNK";
    static constexpr const char* kSoundMark = "SOUND-CHUNK";

    std::string Build() const {
        const std::string fileType = Box("ftyp", brand + Be32(0) + brand);
        // The movie box's size does not depend on the offsets, so one pass finds where the
        // media lands.
        const std::string draft = Movie(0);
        const std::uint32_t media =
            std::uint32_t(fileType.size()) + (movieFirst ? std::uint32_t(draft.size()) : 0u) + 8;
        const std::string movie = Movie(media);
        const std::string mediaData = Box("mdat", std::string(kVideoMark) + kSoundMark);
        return movieFirst ? fileType + movie + mediaData + extraTopLevel
                          : fileType + mediaData + movie + extraTopLevel;
    }

private:
    std::string Movie(std::uint32_t media) const {
        std::string videoOffsets = Be32(media);
        for (const std::uint32_t far : farOffsets)
            videoOffsets += Be32(far);
        const std::string videoEntry =
            Box("avc1", std::string(6, '\0') + Be16(1) + std::string(16, '\0') + Be16(64) +
                            Be16(32) + Be32(0x00480000) + Be32(0x00480000) + Be32(0) + Be16(1) +
                            std::string(32, '\0') + Be16(24) + Be16(0xFFFF) +
                            Box("avcC", "\x01\x64\x00\x0a") + extraInVideoEntry);
        std::string tracks =
            Track("vide", videoEntry,
                  FullBox("stco", Be32(1 + std::uint32_t(farOffsets.size())) + videoOffsets) +
                      extraInStbl);
        if (soundVersion >= 0) {
            std::string fields =
                std::string(6, '\0') + Be16(1) + Be16(std::uint16_t(soundVersion)) + Be16(0) +
                Be32(0) + Be16(soundChannels) + Be16(16) + Be16(0) + Be16(0) + Be32(48000u << 16);
            if (soundVersion == 1)
                fields += Be32(1) + Be32(2) + Be32(8) + Be32(2);
            if (soundVersion == 2)
                fields += Be32(72) + std::string(8, '\0') + Be32(soundChannels) + Be32(0x7F000000) +
                          Be32(16) + Be32(12) + Be32(8) + Be32(1);
            const std::string soundEntry = Box("sowt", fields + Box("chan", std::string(12, '\0')));
            tracks += Track("soun", soundEntry, FullBox("stco", Be32(1) + Be32(media + 11)));
        }
        return Box("moov", FullBox("mvhd", std::string(96, '\0')) + tracks +
                               Box("udta", Box("\xA9swr", std::string(4, '\0') + "x") + Be32(0)));
    }

    static std::string Track(const std::string& handler, const std::string& entry,
                             const std::string& tables) {
        const std::string descriptions = FullBox("stsd", Be32(1) + entry);
        const std::string sampleTable =
            Box("stbl", descriptions + FullBox("stts", Be32(0)) + FullBox("stsc", Be32(0)) +
                            FullBox("stsz", Be32(0) + Be32(0)) + tables);
        const std::string mediaHandler =
            FullBox("hdlr", Be32(0) + handler + std::string(12, '\0') + std::string(1, '\0'));
        return Box("trak", FullBox("tkhd", std::string(80, '\0')) +
                               Box("mdia", FullBox("mdhd", std::string(20, '\0')) + mediaHandler +
                                               Box("minf", Box("dinf", "") + sampleTable)));
    }
};

} // namespace tvx::test::encoder
