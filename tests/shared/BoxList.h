/*
 * The constructor copies the bytes, decides once from the brand whether sound entries follow
 * QuickTime's layout, and then walks the file from the top. Walk lists each box before descending
 * into it, so boxes comes out in file order with every parent ahead of its children. The media
 * handler read from an 'hdlr' under 'mdia' is carried down the walk, because only it tells whether
 * an 'stsd' entry is video or sound and so how many fixed bytes to skip. A box that overflows its
 * parent sets broken and ends only that level's loop, and the boxes already listed stay.
 */
#pragma once

// The tests' own reading of a QuickTime or MPEG-4 file's boxes, kept apart from the encoder's so
// that a fault in one is not hidden by the same fault in the other. It reads a whole (small) file
// and lists every box it can open with its path ("moov/trak/mdia/minf/stbl/stsd/avc1/sv3d").

#include "tests/shared/FileContents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::test {

struct ListedBox {
    std::string type;
    std::string path;    // the types from the top down, '/' between them, itself last
    std::string payload; // the bytes after the header
};

// Past the end these return 0 instead of reading out of bounds, so a truncated sound entry's
// version reads as 0 and a missing 64-bit size fails the size check.
inline std::uint16_t BigEndian16(const std::string& bytes, size_t at) {
    if (at + 2 > bytes.size())
        return 0;
    return std::uint16_t((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]));
}

inline std::uint32_t BigEndian32(const std::string& bytes, size_t at) {
    if (at + 4 > bytes.size())
        return 0;
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) |
           std::uint32_t(std::uint8_t(bytes[at + 3]));
}

class BoxLister {
public:
    explicit BoxLister(std::string bytes) : file(std::move(bytes)) {
        // A file shorter than 12 bytes, one without 'ftyp' at offset 4, or one whose major brand
        // is "qt  " counts as QuickTime; only other brands switch sound entries to the MPEG-4
        // layout.
        quickTime =
            file.size() < 12 || file.compare(4, 4, "ftyp") != 0 || file.compare(8, 4, "qt  ") == 0;
        Walk(0, file.size(), "", "");
    }

    std::vector<ListedBox> boxes;
    bool broken = false; // a box did not fit where it was

    std::vector<ListedBox> OfType(const std::string& type) const {
        std::vector<ListedBox> found;
        for (const ListedBox& box : boxes) {
            if (box.type == type)
                found.push_back(box);
        }
        return found;
    }

private:
    void Walk(size_t from, size_t to, const std::string& parent, std::string handler) {
        size_t at = from;
        while (at + 8 <= to) {
            // Size 1 means a 64-bit size follows the type, and size 0 means the box runs to the
            // end of its parent. For example, size 1 followed by 0x20 gives a 32-byte box with a
            // 16-byte header.
            std::uint64_t size = BigEndian32(file, at);
            const std::string type = file.substr(at + 4, 4);
            size_t header = 8;
            if (size == 1) {
                size =
                    (std::uint64_t(BigEndian32(file, at + 8)) << 32) | BigEndian32(file, at + 12);
                header = 16;
            } else if (size == 0) {
                size = to - at;
            }
            // The 16-byte extended type of a 'uuid' box is counted as header, so its payload
            // leaves it out.
            if (type == "uuid")
                header += 16;
            // Comparing with to - at avoids the overflow that at + size could cause with a huge
            // 64-bit size.
            if (size < header || size > to - at) {
                broken = true;
                return;
            }
            const std::string path = parent.empty() ? type : parent + "/" + type;
            boxes.push_back({type, path, file.substr(at + header, size - header)});
            const size_t start = at + header;
            const size_t end = at + size;
            // The handler type lies 8 bytes into the 'hdlr' payload. Since handler is a per-call
            // copy, it reaches only the later siblings of this 'hdlr' and their children, never
            // the next 'trak'.
            if (type == "hdlr" && parent.ends_with("mdia"))
                handler = file.substr(start + 8, 4);
            const std::string into = Inside(type, parent, handler);
            if (into == "children")
                Walk(start, end, path, handler);
            else if (into == "meta")
                Walk(start + (file.compare(start + 4, 4, "hdlr") == 0 ? 0 : 4), end, path, handler);
            else if (into == "stsd")
                Walk(start + 8, end, path, handler);
            else if (into == "video entry")
                Walk(start + 78, end, path, handler);
            else if (into == "sound entry")
                Walk(start + SoundFields(start), end, path, handler);
            at = end;
        }
    }

    static std::string Inside(const std::string& type, const std::string& parent,
                              const std::string& handler) {
        static const std::vector<std::string> containers = {
            "moov", "trak", "mdia", "minf", "stbl", "udta", "edts", "dinf", "sv3d", "proj", "ilst"};
        for (const std::string& c : containers) {
            if (type == c)
                return "children";
        }
        if (parent.ends_with("/ilst"))
            return "children"; // an item holds its 'data'
        if (type == "meta")
            return "meta";
        if (type == "stsd")
            return "stsd";
        if (parent.ends_with("/stsd"))
            return handler == "vide" ? "video entry" : handler == "soun" ? "sound entry" : "";
        return "";
    }

    // In QuickTime, version 1 adds 16 bytes and version 2 adds 36 to version 0's 28. MPEG-4
    // ignores the version and always uses 28.
    size_t SoundFields(size_t start) const {
        const std::uint16_t version = BigEndian16(file, start + 8);
        if (!quickTime)
            return 28;
        return version == 1 ? 44 : version == 2 ? 64 : 28;
    }

    std::string file;
    bool quickTime = true;
};

inline BoxLister ListBoxes(const std::string& path) {
    return BoxLister(ReadFile(path));
}

} // namespace tvx::test
