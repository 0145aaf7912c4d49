#pragma once

class wxCodecInfo;

// Derives from the settings and the source facts everything the rest of the system reads
// instead of the raw settings: capability flags, family, ProRes profile and reference rates,
// extensions, chroma, colour flags, audio codec and rate, summary and description. Idempotent;
// touches no file or window. May move `audioCodec`, `tune`, `h264Profile` to the values the codec
// imposes, turns `audioExported` off for animated GIF and clears `nameSuffix`. Null is ignored.
void DescribeCodecInfo(wxCodecInfo* info);
