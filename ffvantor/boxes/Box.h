#pragma once

// The boxes ("atoms") of a QuickTime or MPEG-4 file, read from bytes that are never trusted:
// every size is checked against the box that holds it before anything is read. A box is only
// opened as far as the rewrite needs; everything else stays as the bytes it was, so a box
// written back unchanged is the same bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tvx::boxes {

using Bytes = std::vector<std::uint8_t>;
using FourCC = std::uint32_t;

constexpr FourCC Fourcc(const char (&name)[5]) {
    return (FourCC(std::uint8_t(name[0])) << 24) | (FourCC(std::uint8_t(name[1])) << 16) |
           (FourCC(std::uint8_t(name[2])) << 8) | FourCC(std::uint8_t(name[3]));
}

constexpr FourCC kUuidType = Fourcc("uuid");
constexpr FourCC kHandlerType = Fourcc("hdlr");

// "'moov'" for messages; bytes that are not printable show as '?'.
std::string FourccText(FourCC type);

// Big-endian fields.
std::uint16_t ReadU16(const std::uint8_t* at);
std::uint32_t ReadU32(const std::uint8_t* at);
std::uint64_t ReadU64(const std::uint8_t* at);
void WriteU32(std::uint8_t* at, std::uint32_t value);
void WriteU64(std::uint8_t* at, std::uint64_t value);
void PutU8(Bytes& out, std::uint8_t value);
void PutU16(Bytes& out, std::uint16_t value);
void PutU32(Bytes& out, std::uint32_t value);
void PutU64(Bytes& out, std::uint64_t value);
void PutText(Bytes& out, const std::string& text);

using UserType = std::array<std::uint8_t, 16>;

struct BoxHeader {
    FourCC type = 0;
    UserType userType{};          // 'uuid' boxes only
    std::uint64_t size = 0;       // the whole box, header included
    std::uint32_t headerSize = 0; // 8; 16 with a 64-bit size; 16 more for a 'uuid'
    bool largeSize = false;
    bool toEnd = false; // written with size 0: the box fills the rest of the file
};

// The smallest run of bytes that always holds a whole header.
constexpr std::size_t kLongestHeader = 32;

// Reads the header at the start of `bytes` (at most kLongestHeader of them are looked at). `room`
// is how many bytes from there on belong to whatever holds the box; the box must fit in it. A
// box that fills the rest of the file (size 0) is accepted only where `mayRunToEnd`.
bool ReadBoxHeader(std::span<const std::uint8_t> bytes, std::uint64_t room, bool mayRunToEnd,
                   BoxHeader& header, std::string& error);

struct Box {
    FourCC type = 0;
    UserType userType{};
    bool largeSize = false;
    // The payload before the children; for a box that was not opened, the whole payload.
    Bytes fields;
    std::vector<Box> children;
    // The zero bytes QuickTime may put after the last child of a list.
    Bytes terminator;
    bool opened = false;

    std::uint64_t Size() const;
    void AppendTo(Bytes& out) const;
    Bytes Serialize() const;
};

// A box with this payload and no children.
Box MakeBox(FourCC type, Bytes payload);
// A "full box": a version byte and 24 bits of flags before the payload.
Box MakeFullBox(FourCC type, std::uint8_t version, std::uint32_t flags, const Bytes& payload);
// A box whose payload is the given children.
Box MakeContainer(FourCC type, std::vector<Box> children);

// Reads `bytes`, which must be exactly one box, as a box that is not opened yet.
bool ParseBox(std::span<const std::uint8_t> bytes, Box& box, std::string& error);

// Opens `box`: its payload from `fieldsSize` on is read as a list of child boxes, which must
// fill it exactly (QuickTime's closing zero bytes aside). On failure the box is left as it was.
bool OpenBox(Box& box, std::size_t fieldsSize, std::string& error);

// The handler type a 'hdlr' box names ('vide', 'soun', 'mdta'...), 0 when it is too short.
FourCC HandlerTypeOf(const Box& handler);

Box* FirstChild(Box& parent, FourCC type);
std::vector<Box*> ChildrenOfType(Box& parent, FourCC type);

} // namespace tvx::boxes
