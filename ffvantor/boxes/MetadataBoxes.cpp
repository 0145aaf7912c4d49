/*
 * Builds the boxes the encoder writes for spherical video, spatial audio and one QuickTime
 * metadata key, and changes an existing keyed 'meta' box in place. The Make functions put their
 * payloads together with the Put helpers and wrap them with MakeBox, MakeFullBox or MakeContainer.
 * Editing a key goes through a KeyList that is read from the 'keys' box and written back to it.
 * OpenIfKeyedMetaBox has to succeed on a 'meta' box before SetMetadataKey is called on it, because
 * SetMetadataKey only looks at its children. The items in 'ilst' take as their box type the
 * 1-based index of their key, not a four-character code.
 */
#include "ffvantor/boxes/MetadataBoxes.h"

#include <algorithm>

namespace tvx::boxes {
namespace {

using ffvantor::StereoLayout;

constexpr FourCC kKeysType = Fourcc("keys");
constexpr FourCC kItemListType = Fourcc("ilst");
constexpr FourCC kDataType = Fourcc("data");
constexpr FourCC kKeyNamespace = Fourcc("mdta");

// Together with the 'uuid' type, this user type marks the version 1 spherical box, and
// IsSphericalVideoV1Box matches on both of them.
constexpr UserType kSphericalV1Uuid = {0xff, 0xcc, 0x82, 0x63, 0xf8, 0x55, 0x4a, 0x93,
                                       0x88, 0x14, 0x58, 0x7a, 0x02, 0x52, 0x1f, 0xdd};

// Names the software that wrote the spherical metadata (version 1 StitchingSoftware, version 2
// metadata source).
constexpr const char* kWriterName = "Tessavox";

// 0.32 fixed point: a quarter of the frame's width.
constexpr std::uint32_t kQuarter = 0x40000000;

// The stereo modes of 'st3d'.
std::uint8_t StereoMode(StereoLayout layout) {
    // Mono breaks out to the shared return of 0, and so would any value outside the three cases.
    switch (layout) {
    case StereoLayout::TopBottom:
        return 1;
    case StereoLayout::LeftRight:
        return 2;
    case StereoLayout::Mono:
        break;
    }
    return 0;
}

// Only TopBottom and LeftRight reach this from MakeSphericalVideoV1Box; anything else reads as
// mono.
const char* StereoModeName(StereoLayout layout) {
    return layout == StereoLayout::TopBottom   ? "top-bottom"
           : layout == StereoLayout::LeftRight ? "left-right"
                                               : "mono";
}

// The 'data' item of one key: well-known type 1 (UTF-8), default locale.
Box MakeItem(std::uint32_t keyIndex, const std::string& value) {
    Bytes data;
    PutU32(data, 1);
    PutU32(data, 0);
    PutText(data, value);
    // The item's box type is the key index itself, so key 1 gives an item of type 0x00000001.
    // SetMetadataKey finds a key's item again by this type.
    return MakeContainer(keyIndex, {MakeBox(kDataType, std::move(data))});
}

// Pairs kept in the order of the 'keys' box; a key's position plus one is the index its item uses.
struct KeyList {
    std::vector<std::pair<FourCC, std::string>> keys; // namespace, name
};

bool ReadKeys(const Box& keys, KeyList& list, std::string& error) {
    const Bytes& f = keys.fields;
    if (f.size() < 8) {
        error = "the metadata 'keys' box is too short";
        return false;
    }
    // The first four bytes are the full box's version and flags, and the count of keys follows
    // them.
    const std::uint32_t count = ReadU32(f.data() + 4);
    std::size_t at = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        // This subtraction cannot wrap, because `at` never passes f.size(): each key's size was
        // checked against what remained before `at` moved on.
        if (f.size() - at < 8) {
            error = "the metadata 'keys' box ends before its key " + std::to_string(i + 1);
            return false;
        }
        const std::uint32_t size = ReadU32(f.data() + at);
        // Each key is a 32-bit size that covers its own 8-byte header, a 32-bit namespace, and
        // then a name of size - 8 bytes; a size below 8 would not even cover the header.
        if (size < 8 || size > f.size() - at) {
            error = "key " + std::to_string(i + 1) + " of the metadata 'keys' box has a bad size";
            return false;
        }
        list.keys.emplace_back(ReadU32(f.data() + at + 4),
                               std::string(f.begin() + at + 8, f.begin() + at + size));
        at += size;
    }
    // Bytes after the last counted key are refused, since MakeKeys would not write them back.
    if (at != f.size()) {
        error = "the metadata 'keys' box holds more than its keys";
        return false;
    }
    return true;
}

// Writes the layout that ReadKeys accepts: the count, then for each key its size, namespace and
// name. For example, 'adobe_alpha' has 11 letters and gets size 8 + 11 = 19.
Box MakeKeys(const KeyList& list) {
    Bytes payload;
    PutU32(payload, static_cast<std::uint32_t>(list.keys.size()));
    for (const auto& [space, name] : list.keys) {
        PutU32(payload, static_cast<std::uint32_t>(8 + name.size()));
        PutU32(payload, space);
        PutText(payload, name);
    }
    return MakeFullBox(kKeysType, 0, 0, payload);
}

// The handler type is 'mdta', which is the field OpenIfKeyedMetaBox checks through HandlerTypeOf.
// The component type and reserved words are zero, and the name is one zero byte.
Box MakeKeyedHandler() {
    Bytes payload;
    PutU32(payload, 0); // component type
    PutU32(payload, kKeyNamespace);
    for (int i = 0; i < 3; ++i)
        PutU32(payload, 0); // reserved
    PutU8(payload, 0);      // empty name
    return MakeFullBox(kHandlerType, 0, 0, payload);
}

} // namespace

Box MakeStereoVideoBox(StereoLayout layout) {
    return MakeFullBox(kStereoVideoType, 0, 0, {StereoMode(layout)});
}

Box MakeSphericalVideoBox(bool halfSphere) {
    Bytes source;
    PutText(source, kWriterName);
    // The writer's name ends with a zero byte.
    PutU8(source, 0);
    Bytes pose; // yaw, pitch and roll, 16.16 degrees
    PutU32(pose, 0);
    PutU32(pose, 0);
    PutU32(pose, 0);
    Bytes bounds; // top, bottom, left, right
    PutU32(bounds, 0);
    PutU32(bounds, 0);
    // With halfSphere, left and right each cut 0.25 of the width, so the middle 0.5 remains.
    PutU32(bounds, halfSphere ? kQuarter : 0);
    PutU32(bounds, halfSphere ? kQuarter : 0);
    Box projection = MakeContainer(Fourcc("proj"), {MakeFullBox(Fourcc("prhd"), 0, 0, pose),
                                                    MakeFullBox(Fourcc("equi"), 0, 0, bounds)});
    return MakeContainer(kSphericalVideoType,
                         {MakeFullBox(Fourcc("svhd"), 0, 0, source), std::move(projection)});
}

Box MakeSphericalVideoV1Box(StereoLayout layout) {
    std::string xml = "<?xml version=\"1.0\"?>"
                      "<rdf:SphericalVideo\n"
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                      "xmlns:GSpherical=\"http://ns.google.com/videos/1.0/spherical/\">"
                      "<GSpherical:Spherical>true</GSpherical:Spherical>"
                      "<GSpherical:Stitched>true</GSpherical:Stitched>"
                      "<GSpherical:StitchingSoftware>";
    xml += kWriterName;
    xml += "</GSpherical:StitchingSoftware>"
           "<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>";
    // Mono leaves out the StereoMode element altogether.
    if (layout != StereoLayout::Mono) {
        xml += "<GSpherical:StereoMode>";
        xml += StereoModeName(layout);
        xml += "</GSpherical:StereoMode>";
    }
    xml += "</rdf:SphericalVideo>";
    // The XML goes in as its bytes, with no terminator; the user type is set on the box once it is
    // made.
    Box box = MakeBox(kUuidType, Bytes(xml.begin(), xml.end()));
    box.userType = kSphericalV1Uuid;
    return box;
}

bool IsSphericalVideoV1Box(const Box& box) {
    return box.type == kUuidType && box.userType == kSphericalV1Uuid;
}

Box MakeSpatialAudioBox(const ffvantor::SpatialAudio& audio) {
    Bytes payload;
    PutU8(payload, 0);  // version
    PutU8(payload, 0);  // periphonic
    PutU32(payload, 1); // first order
    PutU8(payload, 0);  // ACN channel order
    PutU8(payload, 0);  // SN3D normalisation
    // The channel count comes from channelMap, and each mapped channel follows as a 32-bit value;
    // WriteSpatialAudio checks this count against the track before it adds the box.
    PutU32(payload, static_cast<std::uint32_t>(audio.channelMap.size()));
    for (const std::uint32_t channel : audio.channelMap)
        PutU32(payload, channel);
    return MakeBox(kSpatialAudioType, std::move(payload));
}

Box MakeKeyedMetaBox(const std::string& key, const std::string& value) {
    KeyList list;
    list.keys.emplace_back(kKeyNamespace, key);
    // Marked opened with its three children, which is the state that SetMetadataKey works on. The
    // single item refers to key index 1 because the list holds only this key.
    Box meta = MakeFullBox(kMetaType, 0, 0, {});
    meta.opened = true;
    meta.children.push_back(MakeKeyedHandler());
    meta.children.push_back(MakeKeys(list));
    meta.children.push_back(MakeContainer(kItemListType, {MakeItem(1, value)}));
    return meta;
}

bool OpenIfKeyedMetaBox(Box& meta) {
    if (meta.type != kMetaType)
        return false;
    if (!meta.opened) {
        // QuickTime's 'meta' starts with its children; MPEG-4's is a full box, so they start
        // after a version and flags. The handler comes first either way.
        const Bytes& f = meta.fields;
        std::size_t fieldsSize;
        // When the children start at offset 0, the first child's type is at bytes 4 to 7; behind a
        // 4-byte version and flags it is at bytes 8 to 11.
        if (f.size() >= 8 && ReadU32(f.data() + 4) == kHandlerType)
            fieldsSize = 0;
        else if (f.size() >= 12 && ReadU32(f.data() + 8) == kHandlerType)
            fieldsSize = 4;
        else
            return false;
        std::string ignored;
        // The open works on a copy, so a 'meta' box that fails to open, or has another handler, is
        // left exactly as it was read. Its error is dropped because such a box is simply not ours.
        Box opened = meta;
        if (!OpenBox(opened, fieldsSize, ignored))
            return false;
        const Box* handler = FirstChild(opened, kHandlerType);
        if (!handler || HandlerTypeOf(*handler) != kKeyNamespace)
            return false;
        meta = std::move(opened);
        return true;
    }
    const Box* handler = FirstChild(meta, kHandlerType);
    return handler && HandlerTypeOf(*handler) == kKeyNamespace;
}

bool SetMetadataKey(Box& meta, const std::string& key, const std::string& value,
                    std::string& error) {
    KeyList list;
    Box* keys = FirstChild(meta, kKeysType);
    // A 'keys' box that cannot be read fails the call before anything in `meta` has been changed.
    if (keys && !ReadKeys(*keys, list, error))
        return false;
    if (Box* items = FirstChild(meta, kItemListType); items && !OpenBox(*items, 0, error))
        return false;

    const auto found = std::find(list.keys.begin(), list.keys.end(),
                                 std::pair<FourCC, std::string>(kKeyNamespace, key));
    std::uint32_t index;
    if (found != list.keys.end()) {
        index = static_cast<std::uint32_t>(found - list.keys.begin()) + 1;
    } else {
        list.keys.emplace_back(kKeyNamespace, key);
        index = static_cast<std::uint32_t>(list.keys.size());
        // A new key is appended at the end, so every existing key keeps its index and its items
        // stay valid.
        if (keys)
            *keys = MakeKeys(list);
        else
            meta.children.push_back(MakeKeys(list));
    }
    // Looked up again after the keys step, because a push_back into meta.children may have moved
    // every child.
    Box* items = FirstChild(meta, kItemListType);
    if (!items) {
        meta.children.push_back(MakeContainer(kItemListType, {}));
        items = &meta.children.back();
    }
    // A key's value is the item whose type is the key's index: it keeps its place, and any
    // repeat of it goes.
    std::vector<Box>& entries = items->children;
    const auto isKey = [index](const Box& item) { return item.type == index; };
    // The first matching item's position is taken before the erase. For entries of types [1, 2, 1,
    // 3] and index 1, `at` is 0; the erase leaves [2, 3]; the insert gives [new, 2, 3]. With no
    // match, `at` is the end.
    const auto at = static_cast<std::size_t>(std::find_if(entries.begin(), entries.end(), isKey) -
                                             entries.begin());
    std::erase_if(entries, isKey);
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min(at, entries.size())),
                   MakeItem(index, value));
    return true;
}

} // namespace tvx::boxes
