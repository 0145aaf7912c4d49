#pragma once
// The functions the host serves for an export, by suite; InstallExportSuites puts them into the
// tables. Each works on the current host (PproHost::Current).

#include "hostapi/premiere/ExporterSuites.h"

namespace tvx::pprohost {

class PproHost;

// The running host; a suite called with none stops the run.
PproHost& CurrentHost();

// What this host answers for a call it cannot serve (ours).
constexpr ppro::PrResult kResultHostRefused = -1005;

// The export's frame duration as the user set it: the frame-rate parameter, or the custom rate.
ppro::PrTime ExportFrameDuration(PproHost& host);

// Exporter utility suite.
ppro::PrResult DoMultiPassExportLoop(ppro::uint32 exporterID,
                                     const ppro::ExportLoopRenderParams* params,
                                     ppro::uint32 passes, ppro::FrameCompletionFunc callback,
                                     void* callbackData);

// PPix suites.
ppro::PrResult GetPixels(ppro::PPixHand frame, ppro::int32 accessMode, char** outPixels);
ppro::PrResult GetBounds(ppro::PPixHand frame, ppro::int32* outWidth, ppro::int32* outHeight);
ppro::PrResult GetRowBytes(ppro::PPixHand frame, ppro::int32* outRowBytes);
ppro::PrResult GetPixelFormat(ppro::PPixHand frame, ppro::uint32* outFormat);
ppro::PrResult GetYUV420PlanarBuffers(ppro::PPixHand frame, ppro::int32 accessMode, char** outY,
                                      ppro::uint32* outYRowBytes, char** outU,
                                      ppro::uint32* outURowBytes, char** outV,
                                      ppro::uint32* outVRowBytes);

// Sequence audio suites and the audio suite.
ppro::PrResult MakeAudioRenderer(ppro::uint32 exporterID, ppro::PrTime startTime,
                                 ppro::int32 channelType, ppro::int32 sampleType, float sampleRate,
                                 ppro::uint32* outRendererID);
ppro::PrResult MakeAudioRendererWithLabels(ppro::uint32 exporterID, ppro::PrTime startTime,
                                           ppro::int32 channelCount,
                                           const ppro::int32* channelLabels, ppro::int32 sampleType,
                                           float sampleRate, ppro::uint32* outRendererID);
ppro::PrResult ReleaseAudioRenderer(ppro::uint32 exporterID, ppro::uint32 rendererID);
ppro::PrResult GetAudio(ppro::uint32 rendererID, ppro::uint32 frameCount, float** channelBuffers,
                        ppro::int32 reserved);
ppro::PrResult GetMaxBlip(ppro::uint32 rendererID, ppro::PrTime ticksPerFrame,
                          ppro::int32* outMaxBlip);
ppro::PrResult ConvertTo16Bit(float** in, std::int16_t* out, ppro::uint32 channels,
                              ppro::uint32 frames);
ppro::PrResult ConvertTo24Bit(float** in, std::uint8_t* out, ppro::uint32 channels,
                              ppro::uint32 frames);

} // namespace tvx::pprohost
