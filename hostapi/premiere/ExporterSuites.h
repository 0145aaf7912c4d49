/*
 * Declares each host suite as a table of function pointers, with a static kName and kVersion that
 * callers pass to the basic suite to acquire it. Every member is one pointer wide: either a
 * function the exporter calls or a SuiteSlot array that fills the positions it skips. PPRO_PIN
 * pins each called member to its slot index at compile time, so a wrongly sized filler fails the
 * build instead of shifting calls onto the wrong function. Related suites are tied together
 * through shared types: PPixHand frames, ExportInfoAnswer blocks freed through the memory suite,
 * ParamValueCell values and PrTime ticks.
 */
#pragma once
// The suites the exporter acquires, by the host's name and version, each a table of functions.
// Positions the exporter calls are pinned; the other positions are reserved slots (a host fills
// them, ours traps). Function signatures beyond what the exporter relies on are ours.

#include "hostapi/premiere/ExportInfo.h"
#include "hostapi/premiere/ExporterParams.h"
#include "hostapi/premiere/ExporterTypes.h"

namespace ppro {

using SuiteSlot = void (*)();

// The offset check works only because every member is one pointer wide and needs no padding. For
// example, on a 64-bit build PrDisposePtr must sit at 11 × 8 = 88 bytes: 5 reserved, 2 functions
// and 4 reserved slots. The stringized message names the suite and the member that moved.
#define PPRO_PIN(Suite, field, position)                                                           \
    static_assert(offsetof(Suite, field) == (position) * sizeof(void*), #Suite "::" #field)

struct MemoryManagerSuite {
    static constexpr const char* kName = "Premiere Memory Manager Suite";
    static constexpr int32 kVersion = 4;
    // Five filler slots cover positions 0 to 4, so NewPtrClear lands on 5; resizing this array
    // shifts every later member, which the pins below reject.
    SuiteSlot reserved0[5];
    void* (*NewPtrClear)(uint64 byteCount); // 5: a zero-filled block, null when refused
    void* (*NewPtr)(uint64 byteCount);      // 6
    // Covers positions 7 to 10 so PrDisposePtr lands on 11.
    SuiteSlot reserved7[4];
    void (*PrDisposePtr)(void* block); // 11
};
PPRO_PIN(MemoryManagerSuite, NewPtrClear, 5);
PPRO_PIN(MemoryManagerSuite, NewPtr, 6);
PPRO_PIN(MemoryManagerSuite, PrDisposePtr, 11);

struct ExportParamSuite {
    static constexpr const char* kName = "MediaCore Export Param Suite";
    static constexpr int32 kVersion = 7;
    PrResult (*SetParamsVersion)(uint32 exporterID, int32 version);     // 0
    PrResult (*EndParamDefinitions)(uint32 exporterID);                 // 1
    PrResult (*AddMultiGroup)(uint32 exporterID, int32* outGroupIndex); // 2
    PrResult (*AddParam)(uint32 exporterID, int32 groupIndex, const char* parentGroup,
                         const ParamDefinition* definition); // 3
    PrResult (*AddParamGroup)(uint32 exporterID, int32 groupIndex, const char* parentGroup,
                              const char* groupIdentifier, const char16_t* groupName, int32 hidden,
                              int32 topLevel, int32 collapsible); // 4
    PrResult (*ChangeParam)(uint32 exporterID, int32 groupIndex, const char* identifier,
                            const ParamValues* values); // 5
    PrResult (*GetParamValue)(uint32 exporterID, int32 groupIndex, const char* identifier,
                              ParamValues* outValues); // 6
    // Covers positions 7 and 8 so SetParamName lands on 9.
    SuiteSlot reserved7[2];
    PrResult (*SetParamName)(uint32 exporterID, int32 groupIndex, const char* identifier,
                             const char16_t* name); // 9
    // The cell is read through the member that the parameter's type selects, as ParamValueCell
    // describes: intValue for popups, timeValue for frame rates, and so on.
    PrResult (*AddConstrainedValuePair)(uint32 exporterID, int32 groupIndex, const char* identifier,
                                        const ParamValueCell* value,
                                        const char16_t* text); // 10
    PrResult (*ClearConstrainedValues)(uint32 exporterID, int32 groupIndex,
                                       const char* identifier); // 11
    // Covers 12 and 13; GetArbData below is meant for two calls: first with a null buffer to learn
    // the size, then with a buffer of that size.
    SuiteSlot reserved12[2];
    // 14: with a null buffer reports the size of the stored data in *ioSize; with a buffer,
    // copies all the stored data (the caller gives room for the size it was told) and sets
    // *ioSize to the count copied.
    PrResult (*GetArbData)(uint32 exporterID, int32 groupIndex, const char* identifier,
                           int32* ioSize, void* buffer);
    PrResult (*SetArbData)(uint32 exporterID, int32 groupIndex, const char* identifier, int32 size,
                           const void* data); // 15
    // Covers 16 to 18 so SetParamDescription lands on 19.
    SuiteSlot reserved16[3];
    PrResult (*SetParamDescription)(uint32 exporterID, int32 groupIndex, const char* identifier,
                                    const char16_t* tooltip); // 19
};
PPRO_PIN(ExportParamSuite, SetParamsVersion, 0);
PPRO_PIN(ExportParamSuite, EndParamDefinitions, 1);
PPRO_PIN(ExportParamSuite, AddMultiGroup, 2);
PPRO_PIN(ExportParamSuite, AddParam, 3);
PPRO_PIN(ExportParamSuite, AddParamGroup, 4);
PPRO_PIN(ExportParamSuite, ChangeParam, 5);
PPRO_PIN(ExportParamSuite, GetParamValue, 6);
PPRO_PIN(ExportParamSuite, SetParamName, 9);
PPRO_PIN(ExportParamSuite, AddConstrainedValuePair, 10);
PPRO_PIN(ExportParamSuite, ClearConstrainedValues, 11);
PPRO_PIN(ExportParamSuite, GetArbData, 14);
PPRO_PIN(ExportParamSuite, SetArbData, 15);
PPRO_PIN(ExportParamSuite, SetParamDescription, 19);

struct ExportProgressSuite {
    static constexpr const char* kName = "MediaCore Export Progress Suite";
    static constexpr int32 kVersion = 2;
    PrResult (*SetProgressString)(uint32 exporterID, const char16_t* text); // 0
    PrResult (*UpdateProgressPercent)(uint32 exporterID, float fraction);   // 1
    // Keeps WaitForResume at position 3.
    SuiteSlot reserved2;
    PrResult (*WaitForResume)(uint32 exporterID); // 3
};
PPRO_PIN(ExportProgressSuite, SetProgressString, 0);
PPRO_PIN(ExportProgressSuite, UpdateProgressPercent, 1);
PPRO_PIN(ExportProgressSuite, WaitForResume, 3);

struct ExportFileSuite {
    static constexpr const char* kName = "MediaCore Export File Suite";
    static constexpr int32 kVersion = 2;
    // Covers 0 to 3. GetPlatformPath is also called twice: first with a null buffer to get the
    // length including the terminator, then with a buffer that large.
    SuiteSlot reserved0[4];
    // 4: with a null buffer reports the path's length in characters, terminator included.
    PrResult (*GetPlatformPath)(uint32 fileObject, int32* ioLength, char16_t* buffer);
};
PPRO_PIN(ExportFileSuite, GetPlatformPath, 4);

struct ExportInfoSuite {
    static constexpr const char* kName = "MediaCore Export Info Suite";
    static constexpr int32 kVersion = 1;
    // The answer's type field says which value member was filled; a kExportInfoTypeMemory answer
    // is a host block that the exporter must give back through the memory suite's PrDisposePtr.
    PrResult (*GetExportSourceInfo)(uint32 exporterID, int32 key, ExportInfoAnswer* out); // 0
};
PPRO_PIN(ExportInfoSuite, GetExportSourceInfo, 0);

struct ErrorSuite {
    static constexpr const char* kName = "Premiere Error Suite";
    static constexpr int32 kVersion = 3;
    PrResult (*SetEventStringUnicode)(uint32 eventType, const char16_t* title,
                                      const char16_t* text); // 0
};
PPRO_PIN(ErrorSuite, SetEventStringUnicode, 0);
// Passed as eventType to SetEventStringUnicode to file the title and text as an error.
constexpr uint32 kEventTypeError = 3;

// Suites the exporter acquires and never calls: a table of reserved slots (its length is ours).
template <const char* const& Name, int32 Version> struct UnusedSuite {
    static constexpr const char* kName = Name;
    static constexpr int32 kVersion = Version;
    // No member is pinned, so these slots are never called; the host need only fill a table of
    // this length.
    SuiteSlot reserved[16];
};
// Names are inline variables because UnusedSuite takes a reference to a const char*, and a string
// literal cannot be a template argument. Being inline, each name has one definition across every
// file that includes this header.
inline constexpr const char* kClipRenderSuiteName = "Premiere Clip Render Suite";
inline constexpr const char* kSequenceRenderSuiteName = "MediaCore Sequence Render Suite";
inline constexpr const char* kAppSettingsSuiteName = "MediaCore Application Settings Suite";
inline constexpr const char* kStringSuiteName = "MediaCore StringSuite";
using ClipRenderSuite = UnusedSuite<kClipRenderSuiteName, 3>;
using SequenceRenderSuite = UnusedSuite<kSequenceRenderSuiteName, 6>;
using ApplicationSettingsSuite = UnusedSuite<kAppSettingsSuiteName, 1>;
using StringSuite = UnusedSuite<kStringSuiteName, 1>;

using MarkerRef = int64; // -1 = no more markers (ours: a marker is an index)
// GetMarkerProperty writes a different type into outValue for each property, as noted per value,
// so the caller must pass storage of that type.
enum MarkerProperty : int32 {
    kMarkerPropertyName = 3,       // const char* (host-owned)
    kMarkerPropertyType = 16,      // int32
    kMarkerPropertyStartTime = 17, // PrTime
    kMarkerPropertyDuration = 18,  // PrTime
};
struct MarkerSuite {
    static constexpr const char* kName = "Marker Suite";
    static constexpr int32 kVersion = 3;
    PrResult (*GetMarkers)(uint32 timelineID, uint32* outMarkers); // 0
    // Covers positions 1 to 6.
    SuiteSlot reserved1[6];
    // Markers are walked by calling GetFirstMarker and then GetNextMarker on each result until one
    // of them answers -1.
    MarkerRef (*GetFirstMarker)(uint32 timelineID);                  // 7
    MarkerRef (*GetNextMarker)(uint32 timelineID, MarkerRef marker); // 8
    PrResult (*GetMarkerProperty)(uint32 timelineID, MarkerRef marker, int32 property,
                                  void* outValue); // 9
};
PPRO_PIN(MarkerSuite, GetMarkers, 0);
PPRO_PIN(MarkerSuite, GetFirstMarker, 7);
PPRO_PIN(MarkerSuite, GetNextMarker, 8);
PPRO_PIN(MarkerSuite, GetMarkerProperty, 9);

struct PPixOpaque;
using PPixHand = PPixOpaque*;

struct PPixSuite {
    static constexpr const char* kName = "Premiere PPix Suite";
    static constexpr int32 kVersion = 1;
    // Keeps GetPixels at position 1.
    SuiteSlot reserved0;
    PrResult (*GetPixels)(PPixHand frame, int32 accessMode, char** outPixels); // 1
    // 2 (position ours): the frame's size, so a frame smaller than the export is never read past
    // its end.
    PrResult (*GetBounds)(PPixHand frame, int32* outWidth, int32* outHeight);
    PrResult (*GetRowBytes)(PPixHand frame, int32* outRowBytes); // 3
    SuiteSlot reserved4;
    // Lies after the filler at 4 and holds position 5.
    PrResult (*GetPixelFormat)(PPixHand frame, uint32* outFormat); // 5
};
PPRO_PIN(PPixSuite, GetPixels, 1);
PPRO_PIN(PPixSuite, GetBounds, 2);
PPRO_PIN(PPixSuite, GetRowBytes, 3);
PPRO_PIN(PPixSuite, GetPixelFormat, 5);

struct PPix2Suite {
    static constexpr const char* kName = "Premiere PPix 2 Suite";
    static constexpr int32 kVersion = 3;
    SuiteSlot reserved0;
    // One call yields three planes, each with its own row bytes. In 4:2:0 the U and V planes are
    // half the width and half the height of Y, so their row bytes are usually smaller.
    PrResult (*GetYUV420PlanarBuffers)(PPixHand frame, int32 accessMode, char** outY,
                                       uint32* outYRowBytes, char** outU, uint32* outURowBytes,
                                       char** outV, uint32* outVRowBytes); // 1
};
PPRO_PIN(PPix2Suite, GetYUV420PlanarBuffers, 1);

struct SequenceAudioSuite1 {
    static constexpr const char* kName = "MediaCore Sequence Audio Suite";
    static constexpr int32 kVersion = 1;
    PrResult (*MakeAudioRenderer)(uint32 exporterID, PrTime startTime, int32 channelType,
                                  int32 sampleType, float sampleRate,
                                  uint32* outRendererID);                   // 0
    PrResult (*ReleaseAudioRenderer)(uint32 exporterID, uint32 rendererID); // 1
    // channelBuffers holds one float buffer per channel, each frameCount samples long. This is the
    // same float** layout that the AudioSuite converters take as input.
    PrResult (*GetAudio)(uint32 rendererID, uint32 frameCount, float** channelBuffers,
                         int32 reserved); // 2
    SuiteSlot reserved3;
    PrResult (*GetMaxBlip)(uint32 rendererID, PrTime ticksPerFrame, int32* outMaxBlip); // 4
};
PPRO_PIN(SequenceAudioSuite1, MakeAudioRenderer, 0);
PPRO_PIN(SequenceAudioSuite1, ReleaseAudioRenderer, 1);
PPRO_PIN(SequenceAudioSuite1, GetAudio, 2);
PPRO_PIN(SequenceAudioSuite1, GetMaxBlip, 4);

constexpr int kMaxAudioChannelLabels = 32;
// Shares its name with SequenceAudioSuite1 and is acquired separately by version. Its table
// declares only slot 0; the release, pull and blip functions are declared only in the version 1
// table.
struct SequenceAudioSuite2 {
    static constexpr const char* kName = "MediaCore Sequence Audio Suite";
    static constexpr int32 kVersion = 2;
    PrResult (*MakeAudioRendererWithLabels)(uint32 exporterID, PrTime startTime, int32 channelCount,
                                            const int32* channelLabels, int32 sampleType,
                                            float sampleRate,
                                            uint32* outRendererID); // 0
};
PPRO_PIN(SequenceAudioSuite2, MakeAudioRendererWithLabels, 0);

struct TimeSuite {
    static constexpr const char* kName = "Premiere Time Suite";
    static constexpr int32 kVersion = 1;
    // Durations in PrTime are counted in these ticks; at 25 frames per second, for example, one
    // frame lasts ticksPerSecond / 25 ticks.
    PrResult (*GetTicksPerSecond)(PrTime* outTicks); // 0
    SuiteSlot reserved1;
    PrResult (*GetTicksPerAudioSample)(float sampleRate, PrTime* outTicks); // 2
};
PPRO_PIN(TimeSuite, GetTicksPerSecond, 0);
PPRO_PIN(TimeSuite, GetTicksPerAudioSample, 2);

struct WindowSuite {
    static constexpr const char* kName = "Premiere Window Suite";
    static constexpr int32 kVersion = 1;
    void* (*GetMainWindow)(); // 0: the host's main window, null where there is none
};
PPRO_PIN(WindowSuite, GetMainWindow, 0);

struct AudioSuite {
    static constexpr const char* kName = "Premiere Audio Suite";
    static constexpr int32 kVersion = 1;
    SuiteSlot reserved0;
    PrResult (*ConvertAndInterleaveTo16BitInteger)(float** in, std::int16_t* out, uint32 channels,
                                                   uint32 frames); // 1
    // The output is bytes because each 24-bit sample takes three of them. Two channels of 100
    // frames need 600 bytes here, where the 16-bit converter writes 200 int16 values.
    PrResult (*ConvertAndInterleaveTo24BitInteger)(float** in, std::uint8_t* out, uint32 channels,
                                                   uint32 frames); // 2
};
PPRO_PIN(AudioSuite, ConvertAndInterleaveTo16BitInteger, 1);
PPRO_PIN(AudioSuite, ConvertAndInterleaveTo24BitInteger, 2);

// The export loop record (Part of the exporter utility's contract; offsets are the host's).
#pragma pack(push, 4)
struct ExportLoopRenderParams {
    // Packing to 4 lets the 64-bit startTime sit at offset 12, right after three 32-bit fields;
    // natural alignment would move it to 16 and fail the asserts below.
    int32 reserved37;         // 0: 37
    int32 reserved1;          // 4: 1
    uint32 pixelFormat;       // 8
    PrTime startTime;         // 12
    PrTime endTime;           // 20
    float progressUsedBefore; // 28
    float progressKeptAfter;  // 32
};
#pragma pack(pop)
static_assert(offsetof(ExportLoopRenderParams, pixelFormat) == 8);
static_assert(offsetof(ExportLoopRenderParams, startTime) == 12);
static_assert(offsetof(ExportLoopRenderParams, endTime) == 20);
static_assert(offsetof(ExportLoopRenderParams, progressUsedBefore) == 28);
static_assert(offsetof(ExportLoopRenderParams, progressKeptAfter) == 32);

using FrameCompletionFunc = PrResult (*)(uint32 pass, uint32 frameNumber, uint32 repeatCount,
                                         PPixHand frame, void* callbackData);

struct ExporterUtilitySuite {
    static constexpr const char* kName = "MediaCore Exporter Utility Suite";
    static constexpr int32 kVersion = 1;
    // The loop reports frames through callback, which receives the pass, frame number, repeat
    // count and frame; callbackData comes back to it as the last argument.
    PrResult (*DoMultiPassExportLoop)(uint32 exporterID, const ExportLoopRenderParams* params,
                                      uint32 passes, FrameCompletionFunc callback,
                                      void* callbackData); // 0
};
PPRO_PIN(ExporterUtilitySuite, DoMultiPassExportLoop, 0);

enum AppInfoKind : int32 {
    kAppInfoApplicationCode = 0, // out: uint32
    // out must have room for three uint32 values; a single uint32 is only enough for
    // kAppInfoApplicationCode.
    kAppInfoVersion = 1,         // out: uint32[3] major, minor, patch
};
struct AppInfoSuite {
    static constexpr const char* kName = "MediaCore App Info Suite";
    static constexpr int32 kVersion = 3;
    // What out points to depends on kind, as AppInfoKind lists.
    PrResult (*GetAppInfo)(int32 kind, void* out); // 0 (position ours)
};
PPRO_PIN(AppInfoSuite, GetAppInfo, 0);

struct SequenceInfoSuite {
    static constexpr const char* kName = "MediaCore Sequence Info Suite";
    static constexpr int32 kVersion = 9;
    // Covers 0 to 6 so GetProjectionAttributes lands on 7.
    SuiteSlot reserved0[7];
    // Writes four separate out values for one timeline; each pointer must be valid storage for an
    // int32.
    PrResult (*GetProjectionAttributes)(uint32 timelineID, int32* outProjection,
                                        int32* outStereoLayout, int32* outHorizontalView,
                                        int32* outVerticalView); // 7
};
PPRO_PIN(SequenceInfoSuite, GetProjectionAttributes, 7);

#undef PPRO_PIN

} // namespace ppro
