/*
 * Reads and writes the box tree. ReadBoxHeader checks one header against the room its holder
 * leaves, ParseBox takes one whole box with its payload unopened, and OpenBox splits a payload
 * into child boxes only when asked, keeping a short run of trailing zero bytes as the terminator.
 * Size and AppendTo recompute every header from the fields, children and terminator, so a changed
 * child resizes each box that holds it, and a box read with a 64-bit size keeps that form.
 * Multi-byte fields are big-endian throughout.
 */
#include "ffvantor/boxes/Box.h"

#include <algorithm>
#include <limits>

namespace tvx::boxes {
namespace {

// A box keeps a 64-bit size when it had one, and gets one when it outgrows 32 bits.
bool NeedsLargeSize(const Box& box, std::uint64_t contentSize) {
    // The 16-byte user type of a 'uuid' box counts toward the 32-bit limit. For example,
    // 4,294,967,280 bytes of content fit in a plain box (4,294,967,288 in all), but a 'uuid' box
    // adds 16 more, goes past 4,294,967,295, and takes the 64-bit form.
    const std::uint64_t extra = box.type == kUuidType ? 16 : 0;
    return box.largeSize || contentSize + 8 + extra > std::numeric_limits<std::uint32_t>::max();
}

std::uint64_t HeaderSizeFor(const Box& box, std::uint64_t contentSize) {
    // The header is 8 bytes, or 16 with a 64-bit size, plus 16 for a 'uuid' user type; a large
    // 'uuid' box therefore has 32 bytes, which is kLongestHeader.
    return (NeedsLargeSize(box, contentSize) ? 16 : 8) + (box.type == kUuidType ? 16 : 0);
}

std::uint64_t ContentSize(const Box& box) {
    // Children count with their whole recomputed size, so the result follows the current tree and
    // never the size that was read from the file.
    std::uint64_t size = box.fields.size() + box.terminator.size();
    for (const Box& child : box.children)
        size += child.Size();
    return size;
}

} // namespace

std::string FourccText(FourCC type) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xFF);
        // Any byte outside printable ASCII shows as '?', so a type read from a damaged file still
        // gives a one-line, readable message.
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text + "'";
}

std::uint16_t ReadU16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

std::uint32_t ReadU32(const std::uint8_t* at) {
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) |
           (std::uint32_t(at[2]) << 8) | std::uint32_t(at[3]);
}

std::uint64_t ReadU64(const std::uint8_t* at) {
    return (std::uint64_t(ReadU32(at)) << 32) | ReadU32(at + 4);
}

void WriteU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void WriteU64(std::uint8_t* at, std::uint64_t value) {
    WriteU32(at, static_cast<std::uint32_t>(value >> 32));
    WriteU32(at + 4, static_cast<std::uint32_t>(value));
}

void PutU8(Bytes& out, std::uint8_t value) {
    out.push_back(value);
}

void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutU32(Bytes& out, std::uint32_t value) {
    // The buffer grows by four bytes first, and then WriteU32 fills them in place.
    out.resize(out.size() + 4);
    WriteU32(out.data() + out.size() - 4, value);
}

void PutU64(Bytes& out, std::uint64_t value) {
    out.resize(out.size() + 8);
    WriteU64(out.data() + out.size() - 8, value);
}

void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

bool ReadBoxHeader(std::span<const std::uint8_t> bytes, std::uint64_t room, bool mayRunToEnd,
                   BoxHeader& header, std::string& error) {
    // Only bytes that were both read and lie inside the holder are looked at; with fewer than 8 of
    // them, no header fits.
    const std::uint64_t readable = std::min<std::uint64_t>(bytes.size(), room);
    if (readable < 8) {
        error = std::to_string(room) + " stray bytes where a box was expected";
        return false;
    }
    header = BoxHeader{};
    const std::uint32_t size32 = ReadU32(bytes.data());
    header.type = ReadU32(bytes.data() + 4);
    header.headerSize = 8;
    // A 32-bit size of 1 means that the true size follows the type as a 64-bit field.
    if (size32 == 1) {
        if (readable < 16) {
            error = "box " + FourccText(header.type) + " is cut off inside its header";
            return false;
        }
        header.size = ReadU64(bytes.data() + 8);
        header.headerSize = 16;
        header.largeSize = true;
    } else if (size32 == 0) {
        if (!mayRunToEnd) {
            error = "box " + FourccText(header.type) +
                    " claims the rest of the file although another box holds it";
            return false;
        }
        header.size = room;
        header.toEnd = true;
    } else {
        header.size = size32;
    }
    // The user type follows whichever size field was present, so it starts at byte 8 or at byte
    // 16.
    if (header.type == kUuidType) {
        if (readable < header.headerSize + 16u) {
            error = "box 'uuid' is cut off inside its header";
            return false;
        }
        std::copy_n(bytes.data() + header.headerSize, 16, header.userType.begin());
        header.headerSize += 16;
    }
    // This rejects 32-bit sizes of 2 to 7 and 64-bit sizes below the header. Without it, size
    // minus headerSize could wrap, and a payload could end before it starts.
    if (header.size < header.headerSize) {
        error = "box " + FourccText(header.type) + " claims " + std::to_string(header.size) +
                " bytes, less than its own header";
        return false;
    }
    // After this check, callers can step past the box without leaving their holder.
    if (header.size > room) {
        error = "box " + FourccText(header.type) + " claims " + std::to_string(header.size) +
                " bytes where only " + std::to_string(room) + " remain";
        return false;
    }
    return true;
}

std::uint64_t Box::Size() const {
    const std::uint64_t content = ContentSize(*this);
    return HeaderSizeFor(*this, content) + content;
}

void Box::AppendTo(Bytes& out) const {
    const std::uint64_t content = ContentSize(*this);
    const std::uint64_t size = HeaderSizeFor(*this, content) + content;
    const bool large = NeedsLargeSize(*this, content);
    // In the 32-bit field, 1 marks a large box whose true size follows as 64 bits.
    PutU32(out, large ? 1 : static_cast<std::uint32_t>(size));
    PutU32(out, type);
    if (large)
        PutU64(out, size);
    if (type == kUuidType)
        out.insert(out.end(), userType.begin(), userType.end());
    out.insert(out.end(), fields.begin(), fields.end());
    for (const Box& child : children)
        child.AppendTo(out);
    // The terminator comes after the children, so zeros that OpenBox set aside go back where they
    // were.
    out.insert(out.end(), terminator.begin(), terminator.end());
}

Bytes Box::Serialize() const {
    Bytes out;
    // Reserving the whole size up front lets the recursive AppendTo append without reallocating.
    out.reserve(static_cast<std::size_t>(Size()));
    AppendTo(out);
    return out;
}

Box MakeBox(FourCC type, Bytes payload) {
    Box box;
    box.type = type;
    box.fields = std::move(payload);
    return box;
}

Box MakeFullBox(FourCC type, std::uint8_t version, std::uint32_t flags, const Bytes& payload) {
    Bytes fields;
    // The version fills the top byte and the flags are cut to 24 bits: version 0 with flags
    // 0x1234567 gives 0x00234567.
    PutU32(fields, (std::uint32_t(version) << 24) | (flags & 0xFFFFFF));
    fields.insert(fields.end(), payload.begin(), payload.end());
    return MakeBox(type, std::move(fields));
}

Box MakeContainer(FourCC type, std::vector<Box> children) {
    Box box;
    box.type = type;
    box.children = std::move(children);
    // Marked opened, the box is left alone by OpenBox, whose fields then hold no children.
    box.opened = true;
    return box;
}

bool ParseBox(std::span<const std::uint8_t> bytes, Box& box, std::string& error) {
    BoxHeader header;
    // The whole span is the room and may be run to its end, so a size-0 box takes all of it.
    if (!ReadBoxHeader(bytes, bytes.size(), true, header, error))
        return false;
    // The header already ensures size ≤ bytes.size(), so this catches only a box that stops short
    // and leaves bytes after it.
    if (header.size != bytes.size()) {
        error = "box " + FourccText(header.type) + " does not fill the bytes read for it";
        return false;
    }
    box = Box{};
    box.type = header.type;
    box.userType = header.userType;
    box.largeSize = header.largeSize;
    box.fields.assign(bytes.begin() + header.headerSize, bytes.end());
    return true;
}

bool OpenBox(Box& box, std::size_t fieldsSize, std::string& error) {
    // An opened box's fields no longer hold its children's bytes, so `fieldsSize` is ignored and
    // nothing is read again.
    if (box.opened)
        return true;
    if (fieldsSize > box.fields.size()) {
        error = "box " + FourccText(box.type) + " is shorter than its fixed fields";
        return false;
    }
    std::span<const std::uint8_t> rest(box.fields.data() + fieldsSize,
                                       box.fields.size() - fieldsSize);
    std::vector<Box> children;
    Bytes terminator;
    while (!rest.empty()) {
        // Fewer than 8 bytes, all zero, are kept as the terminator. A short run holding any
        // nonzero byte goes on to ReadBoxHeader and fails there as stray bytes.
        if (rest.size() < 8 && std::all_of(rest.begin(), rest.end(), [](auto b) { return !b; })) {
            terminator.assign(rest.begin(), rest.end());
            break;
        }
        BoxHeader header;
        // Only the first header's worth of bytes is passed, but the room is the whole rest of the
        // payload, so each child's size is checked against what its parent still holds.
        if (!ReadBoxHeader(rest.first(std::min(rest.size(), kLongestHeader)), rest.size(), false,
                           header, error)) {
            error = "in " + FourccText(box.type) + ": " + error;
            return false;
        }
        Box& child = children.emplace_back();
        child.type = header.type;
        child.userType = header.userType;
        child.largeSize = header.largeSize;
        // ReadBoxHeader has ensured size ≤ rest.size(), so the cast and both slices stay inside
        // the span.
        const auto size = static_cast<std::size_t>(header.size);
        child.fields.assign(rest.begin() + header.headerSize, rest.begin() + size);
        rest = rest.subspan(size);
    }
    // The box is changed only once the whole list has been read, which is why a failure leaves it
    // as it was.
    box.fields.resize(fieldsSize);
    box.children = std::move(children);
    box.terminator = std::move(terminator);
    box.opened = true;
    return true;
}

FourCC HandlerTypeOf(const Box& handler) {
    // Version and flags, then QuickTime's component type (0 in MPEG-4), then the handler type.
    return handler.fields.size() >= 12 ? ReadU32(handler.fields.data() + 8) : 0;
}

Box* FirstChild(Box& parent, FourCC type) {
    // The pointer points into `children` and is invalid once that vector adds or removes boxes.
    for (Box& child : parent.children) {
        if (child.type == type)
            return &child;
    }
    return nullptr;
}

std::vector<Box*> ChildrenOfType(Box& parent, FourCC type) {
    // Matches are collected in file order.
    std::vector<Box*> found;
    for (Box& child : parent.children) {
        if (child.type == type)
            found.push_back(&child);
    }
    return found;
}

} // namespace tvx::boxes
