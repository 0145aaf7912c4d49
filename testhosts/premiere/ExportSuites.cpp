// The export functions of the host's suites: the output file object, progress with the user's
// pause and cancel, the sequence's facts, and the wiring of every export function into its table.

#include "core/util/TextConversion.h"
#include "testhosts/common/SuiteRegistry.h"
#include "testhosts/premiere/ExportHost.h"
#include "testhosts/premiere/ExportSuiteFunctions.h"
#include "testhosts/premiere/PproHost.h"

namespace tvx::pprohost {

using namespace ppro;

namespace {

// Every call appends its fraction, and the update number is the 1-based count of all calls this
// export state has seen. Cancel is sticky. The progress pause, tracked separately from the loop's
// pause, is answered at most once.
PrResult UpdateProgressPercent(uint32, float fraction) {
    PproHost& host = CurrentHost();
    ExportHostState& state = host.ExportState();
    const ExportHostOptions& o = host.Options().exportOptions;
    state.progress.push_back(fraction);
    const int update = int(state.progress.size());
    if (state.cancelled || update == o.cancelAtProgress) {
        state.cancelled = true;
        return kResultExportCancelled;
    }
    if (update == o.pauseAtProgress && !state.progressPauseDelivered) {
        state.progressPauseDelivered = true;
        return kResultExportPaused;
    }
    return kResultNone;
}

// The user presses "resume", or cancels while the export is paused.
PrResult WaitForResume(uint32) {
    PproHost& host = CurrentHost();
    ExportHostState& state = host.ExportState();
    // The count and the event are recorded on every call, including ones that answer cancel.
    ++state.resumes;
    host.RecordEvent("resume");
    // A cancel made before the pause, or the cancelWhilePaused option, ends the export here and
    // keeps the state cancelled.
    if (host.Options().exportOptions.cancelWhilePaused || state.cancelled) {
        state.cancelled = true;
        return kResultExportCancelled;
    }
    return kResultNone;
}

// Only the single output file object is known. The length is in char16_t units and includes the
// terminator.
PrResult GetPlatformPath(uint32 fileObject, int32* ioLength, char16_t* buffer) {
    PproHost& host = CurrentHost();
    if (fileObject != kOutputFileObject || ioLength == nullptr) {
        host.Ledger().AddProblem("asked the path of unknown file object " +
                                 std::to_string(fileObject));
        return kResultHostRefused;
    }
    const std::u16string path = Utf8ToUtf16(host.Options().exportOptions.outputPath);
    const auto needed = int32(path.size() + 1);
    // A null buffer asks for the needed length. For example, the path "a.mov" reports 6.
    if (buffer == nullptr) {
        *ioLength = needed;
        return kResultNone;
    }
    // A buffer that is too small is refused, and *ioLength is left as the caller gave it.
    if (*ioLength < needed) {
        return kResultHostRefused;
    }
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = u'\0';
    *ioLength = needed;
    return kResultNone;
}

// The sequence's VR facts as the source describes them (a flat sequence answers 0 for all).
PrResult GetProjectionAttributes(uint32, int32* outProjection, int32* outStereoLayout,
                                 int32* outHorizontalView, int32* outVerticalView) {
    // All four outputs are required; if any is missing, nothing is written.
    if (outProjection == nullptr || outStereoLayout == nullptr || outHorizontalView == nullptr ||
        outVerticalView == nullptr) {
        return kResultHostRefused;
    }
    const SourceFacts& source = CurrentHost().Options().source;
    *outProjection = source.vrProjection;
    *outStereoLayout = source.vrStereoLayout;
    *outHorizontalView = source.vrHorizontalView;
    *outVerticalView = source.vrVerticalView;
    return kResultNone;
}

} // namespace

// Suites take their host from PproHost::Current on each call rather than from their arguments.
PproHost& CurrentHost() {
    return testhost::RequireHost(PproHost::Current(),
                                 "tvx-ppro-host: a suite was called with no host running");
}

// Only the members named here are assigned; any other slots of the tables are left as they were.
void InstallExportSuites(ExportProgressSuite& progress, ExportFileSuite& file, PPixSuite& ppix,
                         PPix2Suite& ppix2, SequenceAudioSuite1& audio1,
                         SequenceAudioSuite2& audio2, AudioSuite& audio,
                         ExporterUtilitySuite& utility, SequenceInfoSuite& sequenceInfo) {
    progress.UpdateProgressPercent = UpdateProgressPercent;
    progress.WaitForResume = WaitForResume;
    file.GetPlatformPath = GetPlatformPath;
    ppix.GetPixels = GetPixels;
    ppix.GetBounds = GetBounds;
    ppix.GetRowBytes = GetRowBytes;
    ppix.GetPixelFormat = GetPixelFormat;
    ppix2.GetYUV420PlanarBuffers = GetYUV420PlanarBuffers;
    audio1.MakeAudioRenderer = MakeAudioRenderer;
    audio1.ReleaseAudioRenderer = ReleaseAudioRenderer;
    audio1.GetAudio = GetAudio;
    audio1.GetMaxBlip = GetMaxBlip;
    audio2.MakeAudioRendererWithLabels = MakeAudioRendererWithLabels;
    audio.ConvertAndInterleaveTo16BitInteger = ConvertTo16Bit;
    audio.ConvertAndInterleaveTo24BitInteger = ConvertTo24Bit;
    utility.DoMultiPassExportLoop = DoMultiPassExportLoop;
    sequenceInfo.GetProjectionAttributes = GetProjectionAttributes;
}

} // namespace tvx::pprohost
