#pragma once

// The boxes the encoder writes: Google's spherical video metadata (version 1, an XML 'uuid' box
// in the video track; version 2, 'st3d' and 'sv3d' in the video sample description), its spatial
// audio box 'SA3D' in the sound sample description, and a QuickTime metadata key in the movie's
// user data ('udta' / 'meta' with an 'mdta' handler / 'keys' / 'ilst').

#include "ffvantor/OutputMetadata.h"
#include "ffvantor/boxes/Box.h"

#include <string>

namespace tvx::boxes {

constexpr FourCC kStereoVideoType = Fourcc("st3d");
constexpr FourCC kSphericalVideoType = Fourcc("sv3d");
constexpr FourCC kSpatialAudioType = Fourcc("SA3D");
constexpr FourCC kMetaType = Fourcc("meta");

// 'st3d': which eye sees which part of the frame. A mono picture gets none.
Box MakeStereoVideoBox(ffvantor::StereoLayout layout);
// 'sv3d': equirectangular; with halfSphere the picture covers the middle half of the sphere's
// width, so a quarter of it is cut away on the left and on the right.
Box MakeSphericalVideoBox(bool halfSphere);
// The version 1 'uuid' box with its GSpherical XML.
Box MakeSphericalVideoV1Box(ffvantor::StereoLayout layout);
bool IsSphericalVideoV1Box(const Box& box);
// 'SA3D': first-order periphonic ambisonics, ACN channel order, SN3D normalisation.
Box MakeSpatialAudioBox(const ffvantor::SpatialAudio& audio);

// A 'meta' box of QuickTime metadata keys holding only key = value (UTF-8).
Box MakeKeyedMetaBox(const std::string& key, const std::string& value);
// Whether `meta` is a QuickTime metadata box with an 'mdta' handler whose children can be read;
// if so it is opened. Any other 'meta' box is not ours to change.
bool OpenIfKeyedMetaBox(Box& meta);
// Sets key = value in an opened keyed 'meta' box, replacing the key's items if it has any and
// keeping every other key.
bool SetMetadataKey(Box& meta, const std::string& key, const std::string& value,
                    std::string& error);

} // namespace tvx::boxes
