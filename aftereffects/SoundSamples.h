#pragma once
// After Effects' sound as the encoder can store it. The encoder keeps integer PCM only as
// unsigned 8-bit, signed 16-bit or signed 32-bit samples, so signed 8-bit and unsigned 16- and
// 32-bit sound is turned into its counterpart on the way: the two differ only in the sample's
// top bit (signed = unsigned - 2^(bits-1)), so flipping that bit is exact and loses nothing.

#include "hostapi/aftereffects/AeTypes.h"

#include <cstddef>
#include <cstdint>

struct EncoderSound {
    int sampleFormat = 0;   // what the codec settings say: 1 unsigned, 2 signed, 3 float
    bool flipSigns = false; // every sample's top bit flipped on the way
};

// The samples the encoder gets for After Effects' sound encoding and sample size (1, 2 or 4
// bytes; the float widths it cannot read are refused before this). An encoding code that is
// none of unsigned, signed or float counts as signed, as the encoder would read it.
EncoderSound EncoderSoundOf(ae::int32 encoding, ae::int32 sampleSize);

// `bytes` of little-endian samples of `sampleSize` bytes from `in` to `out`, each with its top
// bit flipped. `bytes` is a whole number of samples.
void FlipSampleSigns(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, int sampleSize);
