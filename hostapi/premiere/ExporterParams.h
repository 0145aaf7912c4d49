#pragma once
// Parameters of an exporter: definitions, value cells, type codes and the identifiers the host
// and the exporter share. The layouts are ours; the type codes and identifiers are the host's.

#include "hostapi/premiere/ExporterTypes.h"

namespace ppro {

constexpr int kParamIdentifierChars = 256;

enum ParamType : int32 {
    kParamTypeBool = 1,
    kParamTypeInt = 2, // also popups
    kParamTypeFloat = 3,
    kParamTypeTicksFrameRate = 4,
    kParamTypeButton = 7,
    kParamTypeRatio = 11,
};

struct ParamRatio {
    int32 numerator;
    int32 denominator;
};

// One value of a parameter: which member is meant follows from the parameter's type (ours):
// integer, popup and checkbox use intValue, float uses floatValue, frame rate timeValue, ratio
// ratioValue.
union ParamValueCell {
    int32 intValue;
    double floatValue;
    PrTime timeValue;
    ParamRatio ratioValue;
};
static_assert(sizeof(ParamValueCell) == 8);

struct ParamValues {
    ParamValueCell rangeMin;
    ParamValueCell rangeMax;
    ParamValueCell value;
    int32 disabled;
    int32 hidden;
    void* arbData;     // buttons: the private data handed over with the definition
    int32 arbDataSize; // its size in bytes
};

struct ParamDefinition {
    char identifier[kParamIdentifierChars];
    int32 paramType;
    int32 flags;
    ParamValues paramValues;
};

// The host's top group every tree hangs from.
constexpr const char* kParamTopGroup = "ADBETopParamGroup";

// Groups.
constexpr const char* kParamVideoTabGroup = "ADBEVideoTabGroup";
constexpr const char* kParamVideoCodecGroup = "ADBEVideoCodecGroup";
constexpr const char* kParamBasicVideoGroup = "ADBEBasicVideoGroup";
constexpr const char* kParamSubResolutionsGroup = "ADBEOvVideoSubResolutionsButtons";
constexpr const char* kParamAudioTabGroup = "ADBEAudioTabGroup";
constexpr const char* kParamBasicAudioGroup = "ADBEBasicAudioGroup";

// Parameters.
constexpr const char* kParamCodecPrefsButton = "ADBEVideoCodecPrefsButton";
constexpr const char* kParamVideoCodec = "ADBEVideoCodec";
constexpr const char* kParamRenameFromExt = "ADBEOvRenderExtExtension";
constexpr const char* kParamRenderAlpha = "ADBEOvRenderAlpha";
constexpr const char* kParamVideoWidth = "ADBEVideoWidth";
constexpr const char* kParamVideoHeight = "ADBEVideoHeight";
constexpr const char* kParamResolutionButton1 = "ADBEOvVideoResolutionButton1";
constexpr const char* kParamResolutionButton2 = "ADBEOvVideoResolutionButton2";
constexpr const char* kParamResolutionButton4 = "ADBEOvVideoResolutionButton4";
constexpr const char* kParamResolutionButton8 = "ADBEOvVideoResolutionButton8";
constexpr const char* kParamVideoFPS = "ADBEVideoFPS";
constexpr const char* kParamCustomFPS = "ADBEOvCustomFPS";
constexpr const char* kParamVideoAspect = "ADBEVideoAspect";
constexpr const char* kParamVideoFieldType = "ADBEVideoFieldType";
constexpr const char* kParamAudioNumChannels = "ADBEAudioNumChannels";
constexpr const char* kParamAudioDepth = "ADBEOvAudioDepth";
constexpr const char* kParamAudioRatePerSecond = "ADBEAudioRatePerSecond";

// The host's own alpha parameters, read but never defined by this exporter.
constexpr const char* kParamVideoAlphaType = "ADBEVideoAlphaType";
constexpr const char* kParamVideoAlphaMatteColor = "ADBEVideoAlphaMatteColor";
constexpr const char* kParamVideoAlphaInvert = "ADBEVideoAlphaInvert";

} // namespace ppro
