#pragma once
// Per-export settings: turning the host's view of the preset (the settings button's record, the
// format popup, the other parameters and the source's facts) into one wxCodecInfo.

#include "hostapi/premiere/ExporterTypes.h"

class wxCodecInfo;
struct ExporterInstance;
struct tvxOS;

// Fills the instance's ExportSession (creating it and its host when missing); answers the
// result of the write-back when one was made, else 0, or 6 when no usable frame rate exists.
ppro::PrResult FillExportInfos(ExporterInstance& instance, ppro::uint32 exporterID, bool video,
                               bool audio, bool writeBack);
ppro::PrResult FreeExportInfos(ExporterInstance& instance);
ppro::PrResult UpdateParams(ExporterInstance& instance, ppro::uint32 exporterID,
                            ppro::int32 groupIndex, bool freeAfterwards, bool audio,
                            bool writeBack);
// Fills the settings for the instance's export (video and audio as the host asked), loads the
// global settings and gives the export's host a fresh CompressionSession bound to it. Answers
// the fill's result: an export cannot go on without a usable frame rate.
ppro::PrResult PrepareExport(ExporterInstance& instance);

// The settings button's record when nothing is stored: the defaults, container MOV, the host's
// kind, stamped.
tvxOS MakeDefaultButtonRecord(int hostKind);

// The settings of a stored record as every host reads them: validated, so values out of range
// fall back to their defaults and a record whose defaults are in force (reset flag) reads as the
// defaults. The container keeps the record's slot, which holds the format popup's choice in the
// instance's copy. The record itself is not changed.
void ReadStoredSettings(const tvxOS& record, wxCodecInfo& info);

// The host's ticks per second (0 when it cannot say).
ppro::PrTime HostTicksPerSecond(const ExporterInstance& instance);

// A frame duration in ticks that can be divided by: the parameter's value, else the source's
// frame duration; 0 when neither is above 0.
ppro::PrTime UsableFrameDuration(const ExporterInstance& instance, ppro::PrTime paramValue);

// The frame-rate popup stands for "Custom" when it holds one second of ticks.
bool IsCustomFrameRate(ppro::PrTime ticksPerSecond, ppro::PrTime frameDuration);
