#pragma once
// What an output module registers with After Effects and what its callbacks exchange with the
// host: the module descriptor, the 49-slot callback table, frame worlds, output-spec labels and
// the verbiage record. Field orders and slot orders are ours; the values the module writes into
// them (flags, counts, kinds) are the host's and bind.

#include "hostapi/aftereffects/AeTypes.h"

namespace ae {

// Module descriptor flags: output, file, video, audio, must interact on put.
constexpr uint32 kModuleFlags = 0x436;
// Second flags word; the host names its bits, the value binds.
constexpr uint32 kModuleFlags2 = 0x40;
constexpr int32 kModuleMaxSize = 32768;
constexpr int32 kModuleNameChars = 32;

// The module descriptor, zero-filled by the module before it writes it; the host copies it at
// registration. Layout ours.
struct ModuleInfo {
    uint32 signature; // four-character code
    char name[kModuleNameChars];
    uint32 flags;
    uint32 flags2;
    int32 maxWidth;
    int32 maxHeight;
    int32 fileTypeCount;
    int32 extensionCount;
    int32 clipCount;
    uint32 createType;       // four-character code of the file type
    uint32 createCreator;    // four-character code of the creator
    char createExtension[4]; // '.' then three characters, no terminator
    int32 auxExtensionCount;
};

// A frame as After Effects renders it: 4 components per pixel, alpha, red, green, blue; 8 bits
// each, or 16 bits (0..32768) when the deep flag is set. Rows are `rowBytes` apart, top first.
constexpr uint32 kWorldFlagDeep = 1u << 0;
constexpr int32 kWorld16BitWhite = 32768;
struct World {
    uint32 flags;
    int32 width;
    int32 height;
    int32 rowBytes;
    void* data;
};

// The alpha label of an output spec. Flag bit 0: premultiplied; bit 1: inverted.
constexpr uint32 kAlphaPremultiplied = 1u << 0;
constexpr uint32 kAlphaInverted = 1u << 1;
struct AlphaLabel {
    uint32 flags;
    uint8 red, green, blue; // the matte colour of a premultiplied alpha
    uint8 reserved;
};

// The interlace label: type 0 progressive, 1 interlaced (any other: something else); order 0
// upper field first, 1 lower field first.
constexpr int32 kFieldsProgressive = 0;
constexpr int32 kFieldsInterlaced = 1;
constexpr int32 kFieldOrderUpperFirst = 0;
constexpr int32 kFieldOrderLowerFirst = 1;
struct InterlaceLabel {
    int32 type;
    int32 order;
};

// Sound of an output spec: sample encodings as the host codes them.
constexpr int32 kSoundUnsigned = 1;
constexpr int32 kSoundSigned = 2;
constexpr int32 kSoundFloat = 3;

// The host's supported-depth bits for 24, 32, 48 and 64 bits per pixel.
constexpr uint32 kSupportedDepths = 0x18C0;

// What GetOutputInfo describes the output with. Sizes ours: the type and sub-type take the
// module's 32-byte product name and 128-byte description.
constexpr int32 kVerbiageNameChars = 32;
constexpr int32 kVerbiageTypeChars = 32;
constexpr int32 kVerbiageSubTypeChars = 128;
struct Verbiage {
    char name[kVerbiageNameChars];
    char type[kVerbiageTypeChars];
    char subType[kVerbiageSubTypeChars];
};

// Characters of the suffix buffer GetOutputSuffix is given (ours).
constexpr int32 kOutputSuffixChars = 32;

// The callbacks of an output module.
using InitOutputSpecFunc = Err (*)(const BasicData*, OutSpec, uint8* userInteracted);
using GetFlatOutputOptionsFunc = Err (*)(const BasicData*, OutSpec, MemHandle* flatOptions);
using DisposeOutputOptionsFunc = Err (*)(const BasicData*, MemHandle options);
using UserOptionsDialogFunc = Err (*)(const BasicData*, OutSpec, const World* sampleWorld,
                                      uint8* userInteracted);
using GetOutputInfoFunc = Err (*)(const BasicData*, OutSpec, Verbiage*);
using OutputInfoChangedFunc = Err (*)(const BasicData*, OutSpec);
using SetOutputFileFunc = Err (*)(const BasicData*, OutSpec, const char16_t* path);
using StartAddingFunc = Err (*)(const BasicData*, OutSpec, int32 flags);
using AddFrameFunc = Err (*)(const BasicData*, OutSpec, int32 frameIndex, int32 frameCount,
                             const World* world);
using EndAddingFunc = Err (*)(const BasicData*, OutSpec, int32 flags);
using OutputFrameFunc = Err (*)(const BasicData*, OutSpec, const World* world);
using WriteLabelsFunc = Err (*)(const BasicData*, OutSpec, int32* writtenFlags);
using GetSizesFunc = Err (*)(const BasicData*, OutSpec, uint64* freeSpace, uint64* fileSize);
using FlushFunc = Err (*)(const BasicData*, OutSpec);
using AddSoundChunkFunc = Err (*)(const BasicData*, OutSpec, const Time* start, uint32 sampleCount,
                                  const void* samples);
using IdleFunc = Err (*)(const BasicData*, uint32 moduleSignature, int32* idleFlags);
using GetDepthsFunc = Err (*)(const BasicData*, OutSpec, uint32* depthFlags);
using GetOutputSuffixFunc = Err (*)(const BasicData*, OutSpec, char16_t* suffix);
using SetUserDataFunc = Err (*)(const BasicData*, OutSpec, uint32 typeCode, int32 index,
                                MemHandle data);
using AddMarkerFunc = Err (*)(const BasicData*, OutSpec, int32 frameIndex, int32 markerType,
                              const void* markerData);
using ReservedSlot = void (*)();

// The callback table (function block version 4): 49 slots, zero-filled by the module first; the
// host copies it at registration. Slot order ours. The reading slots serve input modules and stay
// empty in an output-only module.
constexpr int32 kFunctionBlockSlots = 49;
constexpr int32 kInputSlots = 29;
struct FunctionBlock {
    InitOutputSpecFunc InitOutputSpec;
    GetFlatOutputOptionsFunc GetFlatOutputOptions;
    DisposeOutputOptionsFunc DisposeOutputOptions;
    UserOptionsDialogFunc UserOptionsDialog;
    GetOutputInfoFunc GetOutputInfo;
    OutputInfoChangedFunc OutputInfoChanged;
    SetOutputFileFunc SetOutputFile;
    StartAddingFunc StartAdding;
    AddFrameFunc AddFrame;
    EndAddingFunc EndAdding;
    OutputFrameFunc OutputFrame;
    WriteLabelsFunc WriteLabels;
    GetSizesFunc GetSizes;
    FlushFunc Flush;
    AddSoundChunkFunc AddSoundChunk;
    IdleFunc Idle;
    GetDepthsFunc GetDepths;
    GetOutputSuffixFunc GetOutputSuffix;
    SetUserDataFunc SetUserData;
    AddMarkerFunc AddMarker;
    ReservedSlot inputSlots[kInputSlots];
};
static_assert(sizeof(FunctionBlock) == kFunctionBlockSlots * sizeof(void*));

// Menu commands and their hooks.
constexpr int32 kCompositionMenu = 4;
constexpr int32 kHookBeforeHost = 1; // the hook sees a command before After Effects does
constexpr int32 kAllCommands = 0;
using CommandHook = Err (*)(void* pluginRefcon, void* commandRefcon, int32 command,
                            int32 hookPriority, uint8 alreadyHandled, uint8* handled);
using UpdateMenuHook = Err (*)(void* pluginRefcon, void* updateRefcon, int32 activeWindowType);

} // namespace ae
