#pragma once
// The selector records xSDKExport receives as its third argument. Offsets the exporter depends
// on are pinned; every other field placement is ours (host and plug-in share this header).

#include "hostapi/premiere/ExporterTypes.h"

namespace ppro {

constexpr int kTextChars = 256; // room of the host's UTF-16 text fields, terminator included

// Selector 0: the exporter-information record the host hands over at start-up.
struct ExporterInfoRec {
    uint32 interfaceVersion;               // 0, ours: the host's interface version
    uint32 fileType;                       // 4
    char16_t fileTypeName[kTextChars];     // 8
    char16_t defaultExtension[kTextChars]; // 520
    uint32 classID;                        // 1032
    uint32 exportReqIndex;                 // 1036
    uint32 wantsNoProgressBar;             // 1040
    uint32 hideInUI;                       // 1044
    uint32 doesNotSupportAudioOnly;        // 1048
    uint32 canExportVideo;                 // 1052
    uint32 canExportAudio;                 // 1056
    uint32 reserved1060;                   // ours
    uint32 reserved1064;                   // ours
    uint32 interfaceVersionUsed;           // 1068
    uint32 reserved1072;                   // ours
    uint32 canConformToMatchParams;        // 1076
    uint32 canEmbedCaptions;               // 1080
};
static_assert(offsetof(ExporterInfoRec, fileType) == 4);
static_assert(offsetof(ExporterInfoRec, fileTypeName) == 8);
static_assert(offsetof(ExporterInfoRec, defaultExtension) == 520);
static_assert(offsetof(ExporterInfoRec, classID) == 1032);
static_assert(offsetof(ExporterInfoRec, exportReqIndex) == 1036);
static_assert(offsetof(ExporterInfoRec, wantsNoProgressBar) == 1040);
static_assert(offsetof(ExporterInfoRec, hideInUI) == 1044);
static_assert(offsetof(ExporterInfoRec, doesNotSupportAudioOnly) == 1048);
static_assert(offsetof(ExporterInfoRec, canExportVideo) == 1052);
static_assert(offsetof(ExporterInfoRec, canExportAudio) == 1056);
static_assert(offsetof(ExporterInfoRec, interfaceVersionUsed) == 1068);
static_assert(offsetof(ExporterInfoRec, canConformToMatchParams) == 1076);
static_assert(offsetof(ExporterInfoRec, canEmbedCaptions) == 1080);
static_assert(sizeof(ExporterInfoRec) == 1084);

// Selectors 2 and 8: the instance record; the exporter keeps its instance in privateData.
struct InstanceRec {
    uint32 exporterID;
    uint32 fileType; // ours
    void* privateData;
};
static_assert(offsetof(InstanceRec, privateData) == 8);

// Every other record starts with the exporter id and the instance address. The address follows
// the 32-bit id at its natural 8-byte alignment (ours).
struct RecordHead {
    uint32 exporterID;
    void* privateData;
};
static_assert(offsetof(RecordHead, privateData) == 8);

// Selectors 3 and 4.
struct GenerateDefaultParamRec {
    uint32 exporterID;
    void* privateData;
};
using PostProcessParamsRec = GenerateDefaultParamRec;

// Selector 5.
struct ParamChangedRec {
    uint32 exporterID;
    void* privateData;
    int32 multiGroupIndex;
    char changedParamIdentifier[kTextChars];
};

// Selector 6.
struct ParamSummaryRec {
    uint32 exporterID;
    void* privateData;
    int32 exportAudio; // 1 = the summary covers audio
    char16_t videoSummary[kTextChars];
    char16_t audioSummary[kTextChars];
    char16_t bitrateSummary[kTextChars];
};

// Selector 7.
struct ParamButtonRec {
    uint32 exporterID;
    void* privateData;
    int32 multiGroupIndex;
    int32 exportAudio; // 1 = refresh audio facts too
    char buttonParamIdentifier[kTextChars];
};

// Selector 9.
struct ExportRec {
    uint32 exporterID;
    void* privateData;
    int32 exportAudio;
    int32 exportVideo;
    PrTime startTime;
    PrTime endTime;
    uint32 fileObject;
    uint32 timelineID;
};

// Selector 10: room for a three-character extension and its terminator.
struct QueryFileExtensionRec {
    uint32 exporterID;
    void* privateData;
    char16_t outFileExtension[4];
};

// Selector 13.
struct QueryOutputSettingsRec {
    uint32 exporterID;
    void* privateData;
    int32 inExportAudio;
    int32 outVideoWidth;
    int32 outVideoHeight;
    PrTime outVideoFrameRate; // frame duration in ticks
    int32 outVideoAspectNum;
    int32 outVideoAspectDen;
    int32 outVideoFieldType;
    double outAudioSampleRate;
    int32 outAudioSampleType;
    int32 outAudioChannelType;
    int32 outBitratePerSecond; // kbit/s
};

template <class Rec>
constexpr bool kHasRecordHead = offsetof(Rec, exporterID) == 0 && offsetof(Rec, privateData) == 8;
static_assert(kHasRecordHead<GenerateDefaultParamRec> && kHasRecordHead<ParamChangedRec> &&
              kHasRecordHead<ParamSummaryRec> && kHasRecordHead<ParamButtonRec> &&
              kHasRecordHead<ExportRec> && kHasRecordHead<QueryFileExtensionRec> &&
              kHasRecordHead<QueryOutputSettingsRec>);

// Audio sample type the exporter asks for and reports: 32-bit float.
constexpr int32 kAudioSampleType32BitFloat = 6;

} // namespace ppro
