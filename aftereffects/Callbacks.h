#pragma once
// The output module's callbacks as After Effects calls them, and the routines they share. The
// per-module entries in the callback tables add the module's index and plug-in id and forward to
// these.

#include "aftereffects/AeHostSuites.h"
#include "hostapi/aftereffects/AeOutputModule.h"

class CompressionSession;
struct ModuleSession;

// Options (the handle's life and what describes it).
ae::Err TVXAE_InitOutputSpec(const ae::BasicData* basic, ae::OutSpec spec,
                             ae::uint8* userInteracted, int moduleIndex, ae::int32 modulePluginId);
ae::Err TVXAE_GetFlatOutputOptions(const ae::BasicData* basic, ae::OutSpec spec,
                                   ae::MemHandle* flatOptions, ae::int32 modulePluginId);
ae::Err TVXAE_DisposeOutputOptions(const ae::BasicData* basic, ae::MemHandle options);
ae::Err TVXAE_GetOutputInfo(const ae::BasicData* basic, ae::OutSpec spec, ae::Verbiage* verbiage);
ae::Err TVXAE_GetDepths(const ae::BasicData* basic, ae::OutSpec spec, ae::uint32* depthFlags);
ae::Err TVXAE_UserOptionsDialog(const ae::BasicData* basic, ae::OutSpec spec,
                                const ae::World* sampleWorld, ae::uint8* userInteracted);

// Callbacks that only answer.
ae::Err TVXAE_OutputInfoChanged(const ae::BasicData*, ae::OutSpec);
ae::Err TVXAE_WriteLabels(const ae::BasicData*, ae::OutSpec, ae::int32*);
ae::Err TVXAE_GetSizes(const ae::BasicData*, ae::OutSpec, ae::uint64*, ae::uint64*);
ae::Err TVXAE_Flush(const ae::BasicData*, ae::OutSpec);
ae::Err TVXAE_Idle(const ae::BasicData*, ae::uint32, ae::int32*);
ae::Err TVXAE_GetOutputSuffix(const ae::BasicData*, ae::OutSpec, char16_t*);
ae::Err TVXAE_SetUserData(const ae::BasicData*, ae::OutSpec, ae::uint32, ae::int32, ae::MemHandle);
ae::Err TVXAE_AddMarker(const ae::BasicData*, ae::OutSpec, ae::int32, ae::int32, const void*);

// Render start and end.
ae::Err TVXAE_SetOutputFile(const ae::BasicData* basic, ae::OutSpec spec, const char16_t* path);
ae::Err TVXAE_StartAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32 flags,
                          ae::int32 modulePluginId);
ae::Err TVXAE_EndAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32 flags);
// Makes the render's codec settings (owned by `module`) and fills their source facts from the
// output spec: 0, or the failing host call's error, or kErrGeneric (reported through the
// session) for a sound or frame rate the encoder cannot take.
ae::Err SetupCodecInformation(AeHostSuites& suites, CompressionSession& session,
                              ModuleSession& module, ae::OutSpec spec);

// Frames and sound.
ae::Err TVXAE_AddFrame(const ae::BasicData* basic, ae::OutSpec spec, ae::int32 frameIndex,
                       ae::int32 frameCount, const ae::World* world, ae::int32 modulePluginId);
ae::Err TVXAE_AddSoundChunk(const ae::BasicData* basic, ae::OutSpec spec, const ae::Time* start,
                            ae::uint32 sampleCount, const void* samples);
bool AddAudioSamples(CompressionSession& session, const void* samples, ae::uint32 sampleCount,
                     std::uint64_t byteCount);

// Menu commands.
ae::Err TVXAE_CommandHook(void* pluginRefcon, void* commandRefcon, ae::int32 command,
                          ae::int32 hookPriority, ae::uint8 alreadyHandled, ae::uint8* handled);
ae::Err TVXAE_UpdateMenuHook(void* pluginRefcon, void* updateRefcon, ae::int32 activeWindowType);

// Registration.
ae::Err TVXAE_ConstructModuleInfo(AeHostSuites& suites, ae::ModuleInfo* info, int moduleIndex);
ae::Err TVXAE_ConstructFunctionBlock(ae::FunctionBlock* callbacks);
ae::Err TVXAE_EntryPoint(const ae::BasicSuite* basicSuite, ae::int32 majorVersion,
                         ae::int32 minorVersion, ae::int32 pluginId);
