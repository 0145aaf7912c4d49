/*
 * Maps After Effects' sound encoding to one the encoder stores, and flips each sample's sign bit
 * to convert between the two.
 */
#include "aftereffects/SoundSamples.h"

#include "hostapi/aftereffects/AeOutputModule.h"

EncoderSound EncoderSoundOf(ae::int32 encoding, ae::int32 sampleSize) {
    if (encoding == ae::kSoundFloat) {
        return {ae::kSoundFloat, false};
    }
    const bool isUnsigned = encoding == ae::kSoundUnsigned;
    // One byte is stored unsigned, wider samples signed.
    const bool storeUnsigned = sampleSize == 1;
    // Signed 8-bit becomes unsigned with flipSigns true, and unsigned 16-bit becomes signed with
    // flipSigns true.
    return {storeUnsigned ? ae::kSoundUnsigned : ae::kSoundSigned, isUnsigned != storeUnsigned};
}

void FlipSampleSigns(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, int sampleSize) {
    // A size of zero or less writes nothing.
    if (sampleSize <= 0) {
        return;
    }
    const std::size_t width = std::size_t(sampleSize);
    // Trailing bytes that do not fill a whole sample are left unwritten.
    for (std::size_t at = 0; at + width <= bytes; at += width) {
        for (std::size_t b = 0; b + 1 < width; ++b) {
            out[at + b] = in[at + b];
        }
        // Little-endian: the last byte holds the top bit.
        out[at + width - 1] = std::uint8_t(in[at + width - 1] ^ 0x80u);
    }
}
