/*
 * Builds the codec choice's entries for a container and the text shown for each entry.
 * BuildCodecList filters CodecDisplayOrder into gapless positions and fills the reverse map.
 * CodecChoiceEntry puts capability marks in front of the kind's name from CodecChoiceNames.
 */
#include "ui/dialog/CodecList.h"

#include "core/model/CodecTables.h"
#include "ui/dialog/DialogTables.h"

namespace tvx {

namespace {

// MP4 lists only these four kinds; any other container lists every kind in range.
bool ListedInMp4(int32_t kind) {
    return kind == kCodecH264 || kind == kCodecH264Rgb || kind == kCodecH265 ||
           kind == kCodecH264YouTube;
}

} // namespace

CodecList BuildCodecList(int32_t container) {
    CodecList list;
    for (const int32_t kind : CodecDisplayOrder) {
        // 0 ends the order, so any entries after it are never read.
        if (kind == 0)
            break;
        if (kind < kFirstCodecKind || kind > kLastCodecKind)
            continue;
        if (container == kContainerMp4 && !ListedInMp4(kind))
            continue;
        // A skipped kind leaves no gap, because the next listed kind takes the current count;
        // unlisted kinds keep position 0.
        list.codecAtPosition[list.count] = kind;
        list.positionOfCodec[static_cast<size_t>(kind)] = list.count;
        ++list.count;
    }
    return list;
}

std::string CodecChoiceEntry(int64_t kind) {
    const CodecTableEntry* entry = FindCodecTableEntry(kind);
    if (entry == nullptr)
        return {};
    const bool alpha = (entry->capabilities & kCapAlphaCapable) != 0;
    const bool interlace = (entry->capabilities & kCapInterlaceCapable) != 0;
    // Seven characters with an "A", nine without, as the entries have always been aligned.
    const char* prefix =
        alpha ? (interlace ? " A I   " : " A     ") : (interlace ? " I       " : "         ");
    return std::string(prefix) + CodecChoiceNames[static_cast<size_t>(kind)];
}

} // namespace tvx
