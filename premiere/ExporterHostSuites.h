#pragma once
// The host suites an exporter instance holds, acquired in the host's order and released in it.

#include "hostapi/premiere/ExporterSuites.h"

struct ExporterHostSuites {
    const ppro::MemoryManagerSuite* memory = nullptr;
    const ppro::ExportParamSuite* param = nullptr;
    const ppro::ExportProgressSuite* progress = nullptr;
    const ppro::ExportFileSuite* file = nullptr;
    const ppro::ExportInfoSuite* info = nullptr;
    const ppro::ErrorSuite* error = nullptr;
    const ppro::ClipRenderSuite* clipRender = nullptr;
    const ppro::MarkerSuite* marker = nullptr;
    const ppro::PPixSuite* ppix = nullptr;
    const ppro::SequenceAudioSuite1* sequenceAudio1 = nullptr;
    const ppro::SequenceRenderSuite* sequenceRender = nullptr;
    const ppro::TimeSuite* time = nullptr;
    const ppro::WindowSuite* window = nullptr;
    const ppro::ApplicationSettingsSuite* appSettings = nullptr;
    const ppro::AudioSuite* audio = nullptr;
    const ppro::ExporterUtilitySuite* exporterUtility = nullptr;
    const ppro::PPix2Suite* ppix2 = nullptr;
    const ppro::StringSuite* string = nullptr;
    const ppro::AppInfoSuite* appInfo = nullptr;
    const ppro::SequenceAudioSuite2* sequenceAudio2 = nullptr;
    const ppro::SequenceInfoSuite* sequenceInfo = nullptr;
};

// Calls `f` on every suite field but the memory suite's, in the host's acquisition order. The
// memory suite comes first and goes last: the instance itself lives in its memory.
template <class F> void ForEachNonMemorySuite(ExporterHostSuites& s, F&& f) {
    f(s.param);
    f(s.progress);
    f(s.file);
    f(s.info);
    f(s.error);
    f(s.clipRender);
    f(s.marker);
    f(s.ppix);
    f(s.sequenceAudio1);
    f(s.sequenceRender);
    f(s.time);
    f(s.window);
    f(s.appSettings);
    f(s.audio);
    f(s.exporterUtility);
    f(s.ppix2);
    f(s.string);
    f(s.appInfo);
    f(s.sequenceAudio2);
    f(s.sequenceInfo);
}

// Acquires `S` into `field`; a suite the host refuses (non-zero answer or null) stays empty.
template <class S> void AcquireHostSuite(const ppro::BasicSuite& basic, const S*& field) {
    const void* table = nullptr;
    field = nullptr;
    if (basic.AcquireSuite(S::kName, S::kVersion, &table) == ppro::kResultNone &&
        table != nullptr) {
        field = static_cast<const S*>(table);
    }
}

template <class S> ppro::PrResult ReleaseHostSuite(const ppro::BasicSuite& basic, const S*& field) {
    field = nullptr;
    return basic.ReleaseSuite(S::kName, S::kVersion);
}
