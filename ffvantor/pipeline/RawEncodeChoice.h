#pragma once

// Which raw-frame lines ffvantor would rather encode itself than hand to stock ffmpeg, decided
// from the line alone, without ffmpeg's encoding libraries (those are loaded only for a line
// taken).

#include "ffvantor/pipeline/RawEncodeLines.h"

#include <string>
#include <vector>

namespace tvx::ffvantor {

// Whether ffvantor encodes a raw-frame line itself, from one reading of the line.
struct RawEncodeChoice {
    // The line (as stock ffmpeg reads it) splits into `lines` and is worth encoding in ffvantor:
    // Hap at any frame size, other encoders when a frame is larger than stock ffmpeg reads from
    // its pipe in one piece, ProRes from packed 4:2:2 or 64-bit RGBA frames when the process has
    // enough of its `processors`, every line that splits when `whereverItCan`. The encoder still
    // has to take the lines' layout and options (EncoderTakesLines).
    bool worth = false;
    // Stock ffmpeg cannot encode the line and ffvantor can: Hap frames whose size is not a whole
    // number of texture blocks (ffvantor pads them, as the format allows). Such a line goes to
    // ffvantor whatever the comparison setting asks.
    bool onlyHere = false;
    // Why ffvantor's own encoding would not write the file stock ffmpeg would (the line is then
    // not worth it; refused when only ffvantor could encode it); empty when it would.
    std::string unlikeStock;
};

RawEncodeChoice ChooseRawEncode(const std::vector<std::string>& arguments, bool whereverItCan,
                                int processors, RawEncodeLines& lines);

// The processors this process may run on (its affinity), at least 1.
int ProcessorsAtHand();

} // namespace tvx::ffvantor
