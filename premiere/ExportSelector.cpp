// Selector 9: the export of a sequence through the host's export loop.

#include "premiere/ExportSelector.h"

#include "core/host/ExportSession.h"
#include "core/host/qmErrorHandler.h"
#include "core/model/CodecTables.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/tvxOS.h"
#include "core/session/CompressionSession.h"
#include "core/session/FrameConversion.h"
#include "core/util/Rational.h"
#include "core/util/RemoveForbiddenFileNameChars.h"
#include "core/util/TextConversion.h"
#include "hostapi/premiere/PixelFormats.h"
#include "premiere/AudioExport.h"
#include "premiere/BuildMultiRenderRanges.h"
#include "premiere/ExportInfos.h"
#include "premiere/ExporterInstance.h"
#include "premiere/HostApp.h"
#include "premiere/Selectors.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

using namespace ppro;

namespace {

// vrMode 2: take the projection from the sequence.
constexpr int kVrModeAuto = 2;

// How each host pixel format reaches the session. "bgra"/"bgrx" switch kind and flip with the
// encoder's 16-bit input, below.
struct PixelFormatRoute {
    uint32 format;
    FramePixelKind kind;
    bool bottomUp;
};
constexpr std::array<PixelFormatRoute, 8> kPixelFormatRoutes = {{
    {kPixelFormatBGRA, FramePixelKind::Bgra8, true},
    {kPixelFormatBGRX, FramePixelKind::Bgra8, true},
    {kPixelFormatYUY2_601, FramePixelKind::Yuyv8, false},
    {kPixelFormatYUY2_709, FramePixelKind::Yuyv8, false},
    {kPixelFormatVUYA_601, FramePixelKind::HostVuya, false},
    {kPixelFormatVUYA_709, FramePixelKind::HostVuyaUpper, false},
    {kPixelFormatBGRA_Linear, FramePixelKind::HostBgraUpper, false},
    {kPixelFormatYUV420Planar, FramePixelKind::Yuv420Planar8, false},
}};

CompressionSession& SessionOf(ExporterInstance& instance) {
    return *instance.session->host->compressionSession;
}

// --- The steps of one frame of the host's export loop (ExportRenderedFrame). ---

// A frame the exporter can read: it has pixels and the host lets the exporter at them. 0, or the
// answer for the host's loop, reported.
PrResult CheckFrameAccess(ExporterInstance& instance, CompressionSession& session, PPixHand frame) {
    if (frame == nullptr) {
        // The export cannot be whole: it fails, says why, and what it wrote goes.
        session.LogAndReport(wxString::Format(wxT("Render frame error : the host handed over a "
                                                  "frame without pixels after %d frames"),
                                              session.framesWritten));
        return kResultNoPixels;
    }
    if (instance.suites.ppix == nullptr) {
        session.LogAndReport(wxT("Render frame error : the host gives no frame access"));
        return kResultExportFailed;
    }
    return kResultNone;
}

// The frame's pixel format, logged with the render's first frame.
uint32 ReadPixelFormat(const PPixSuite& ppix, CompressionSession& session, PPixHand frame) {
    uint32 pixelFormat = 0;
    ppix.GetPixelFormat(frame, &pixelFormat);
    if (session.framesWritten == 0) {
        session.logLines.push_back(
            wxString::Format(wxT("Debug 2 : \t %llu\r\n"), (unsigned long long)pixelFormat));
    }
    return pixelFormat;
}

// How a frame of one pixel format reaches the session: its kind, and its row order.
struct FrameRoute {
    FramePixelKind kind = FramePixelKind::None;
    bool bottomUp = false;
    // The encoder may turn a packed bottom-up frame itself ("vflip") rather than the rows being
    // read from the last.
    bool encoderMayFlip = false;
};

// A format the exporter does not know goes as kind None, top-down. "bgra"/"bgrx" rows lie
// bottom-up: an encoder that reads 8 bits takes them as they are and turns the picture itself;
// for one that reads 16 bits the session converts them, reading the rows from the last.
FrameRoute RouteOf(uint32 pixelFormat, bool encoderInput16Bit) {
    FrameRoute route;
    for (const PixelFormatRoute& known : kPixelFormatRoutes) {
        if (known.format == pixelFormat) {
            route.kind = known.kind;
            route.bottomUp = known.bottomUp;
        }
    }
    if (pixelFormat == kPixelFormatBGRA || pixelFormat == kPixelFormatBGRX) {
        route.kind = encoderInput16Bit ? FramePixelKind::Rgba64EncoderInput : FramePixelKind::Bgra8;
        route.encoderMayFlip = !encoderInput16Bit;
    }
    return route;
}

// A frame smaller than the export would be read past its end: false, reported. A host that cannot
// tell the frame's size is trusted to deliver the size it was asked for (said once in the log);
// the row bytes are still checked against what a row needs when the frame is written.
bool FrameCoversExport(ExporterInstance& instance, CompressionSession& session,
                       const wxCodecInfo& info, PPixHand frame) {
    const PPixSuite& ppix = *instance.suites.ppix;
    int32 frameWidth = 0, frameHeight = 0;
    if (ppix.GetBounds == nullptr || ppix.GetBounds(frame, &frameWidth, &frameHeight) != 0) {
        if (!instance.frameBoundsUnknownLogged) {
            instance.frameBoundsUnknownLogged = true;
            session.logLines.push_back(wxT("The host cannot tell the size of its frames: they "
                                           "are taken to be of the export's size."));
        }
        return true;
    }
    if (frameWidth < info.width || frameHeight < info.height) {
        session.LogAndReport(wxString::Format(wxT("Render frame error : the host delivered a frame "
                                                  "of %d x %d for an export of %d x %d"),
                                              frameWidth, frameHeight, info.width, info.height));
        return false;
    }
    return true;
}

// Where the frame's pixels are. A planar "Yv17" frame has three planes, the first (Y) standing
// for the pixels; every other format one. Pixels the host does not give stay null, which the
// session refuses when it writes the frame.
struct FramePlanes {
    const uint8_t* pixels = nullptr;
    int64_t rowBytes = 0;
    bool planar = false;
    const uint8_t* secondPlane = nullptr;
    uint32 secondRowBytes = 0;
    const uint8_t* thirdPlane = nullptr;
    uint32 thirdRowBytes = 0;
};

FramePlanes ReadPlanes(ExporterInstance& instance, PPixHand frame, uint32 pixelFormat) {
    FramePlanes planes;
    char* pixels = nullptr;
    if (pixelFormat == kPixelFormatYUV420Planar) {
        planes.planar = true;
        char* second = nullptr;
        char* third = nullptr;
        uint32 yRowBytes = 0;
        if (instance.suites.ppix2 == nullptr ||
            instance.suites.ppix2->GetYUV420PlanarBuffers(frame, 0, &pixels, &yRowBytes, &second,
                                                          &planes.secondRowBytes, &third,
                                                          &planes.thirdRowBytes) != 0) {
            pixels = nullptr;
        }
        planes.rowBytes = yRowBytes;
        planes.secondPlane = reinterpret_cast<const uint8_t*>(second);
        planes.thirdPlane = reinterpret_cast<const uint8_t*>(third);
    } else {
        const PPixSuite& ppix = *instance.suites.ppix;
        int32 rowBytes = 0;
        ppix.GetPixels(frame, 0, &pixels);
        ppix.GetRowBytes(frame, &rowBytes);
        planes.rowBytes = rowBytes;
    }
    planes.pixels = reinterpret_cast<const uint8_t*>(pixels);
    return planes;
}

void DescribeFrame(CompressionSession& session, const wxCodecInfo& info, const FramePlanes& planes,
                   const FrameRoute& route, uint32 repeatCount) {
    session.PrepareFrameConversion(info.width, info.height, planes.rowBytes, int32_t(repeatCount),
                                   planes.pixels, route.bottomUp, route.encoderMayFlip, route.kind);
    if (planes.planar) {
        session.frame.secondPlane = planes.secondPlane;
        session.frame.secondPlaneRowBytes = planes.secondRowBytes;
        session.frame.thirdPlane = planes.thirdPlane;
        session.frame.thirdPlaneRowBytes = planes.thirdRowBytes;
    }
}

// The render's first frame, once described, starts the video encoder with its layout, and gets
// the exporter's conversion buffer where its conversion needs one. False, reported, when the
// encoder could not start.
bool LaunchVideoAtFirstFrame(ExportSession& es, CompressionSession& session) {
    if (session.LaunchVideoCompression()) {
        session.LogAndReport(wxT("Launch compression error"));
        session.LogAndReport(wxT("Render frame error"));
        return false;
    }
    std::free(es.frameBuffer);
    es.frameBuffer = nullptr;
    if (tvx::ConversionUsesBuffer(session.frame.conversion) && session.frame.renderBufferSize > 0) {
        es.frameBuffer = std::malloc(std::size_t(session.frame.renderBufferSize));
    }
    return true;
}

std::u16string HostPath(ExporterInstance& instance) {
    const ExportFileSuite* file = instance.suites.file;
    int32 length = 0;
    if (file == nullptr || file->GetPlatformPath(instance.fileObject, &length, nullptr) != 0 ||
        length <= 0) {
        return {};
    }
    std::u16string path(std::size_t(length), u'\0');
    if (file->GetPlatformPath(instance.fileObject, &length, path.data()) != 0) {
        return {};
    }
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    return path;
}

// The pixel format to ask the host for, and the settings' alpha and input depth that go with it.
uint32 ChoosePixelFormat(wxCodecInfo& info) {
    info.frameIs16Bit = false;
    info.encoderInput16Bit = false;
    if (info.renderAlphaRequested && info.alphaCapable) {
        info.exportAlpha = true;
        info.encoderInput16Bit = info.codecFamily == kCodecFamilyProRes;
        return kPixelFormatBGRA;
    }
    if (info.isProRes4444) {
        return kPixelFormatBGRX;
    }
    if (info.codecFamily == kCodecFamilyHap || info.codecKind == kCodecAnimatedGif ||
        info.needsRgbInput) {
        info.exportAlpha = false;
        return kPixelFormatBGRX;
    }
    if (info.sdRec601 && info.codecKind == kCodecH264) {
        return kPixelFormatYUY2_601;
    }
    return kPixelFormatYUY2_709;
}

void AskVrFacts(ExporterInstance& instance, CompressionSession& session, wxCodecInfo& info) {
    int32 projection = 0, layout = 0, horizontal = 0, vertical = 0;
    const SequenceInfoSuite* suite = instance.suites.sequenceInfo;
    if (suite == nullptr || suite->GetProjectionAttributes == nullptr ||
        suite->GetProjectionAttributes(instance.timeline, &projection, &layout, &horizontal,
                                       &vertical) != kResultNone ||
        projection != 1) {
        session.logLines.push_back(wxT("\nPPro / AME version not compatible with VR360 Auto ! No "
                                       "metadata will be written.\n"));
        return;
    }
    if (horizontal != 360 || vertical != 180) {
        session.logLines.push_back(wxT("Error, VR Mode unsuppported : Horizontal Captured View is "
                                       "not 360 or Vertical Captured View is not 180 !\n"));
        return;
    }
    switch (layout) {
    case 0:
        info.vrMode = 3;
        break;
    case 1:
        info.vrMode = 5;
        break;
    case 2:
        info.vrMode = 4;
        break;
    default:
        return;
    }
    DescribeCodecInfo(&info);
}

// Runs the host's export loop over the range. A pause ends the host's loop; once the user
// resumes, the loop runs again from the first frame not yet written, so a pause never cuts the
// export short while it reports success.
PrResult RunExportLoop(ExporterInstance& instance, CompressionSession& session,
                       ExportLoopRenderParams loop) {
    const ExporterUtilitySuite* utility = instance.suites.exporterUtility;
    if (utility == nullptr) {
        session.LogAndReport(wxT("Render frame error : the host gives no export loop"));
        return kResultExportFailed;
    }
    for (;;) {
        const PrResult answer = utility->DoMultiPassExportLoop(instance.exporterID, &loop, 1,
                                                               FrameCompletionCallback, &instance);
        session.logLines.push_back(
            wxString::Format(wxT("DMPEL : %d\r\nstartTime : %lld\r\nendTime : %lld"), answer,
                             (long long)loop.startTime, (long long)loop.endTime));
        if (answer == kResultExportCancelled) {
            instance.exportCancelled = true;
        }
        if (answer != kResultExportPaused) {
            return answer;
        }
        const ExportProgressSuite* progress = instance.suites.progress;
        const PrResult resumed =
            progress != nullptr ? progress->WaitForResume(instance.exporterID) : answer;
        if (resumed != kResultNone) {
            instance.exportCancelled =
                instance.exportCancelled || resumed == kResultExportCancelled;
            return resumed;
        }
        loop.startTime =
            instance.rangeStart + PrTime(session.framesWritten) * instance.ticksPerFrame;
        if (loop.startTime >= loop.endTime) {
            return kResultNone;
        }
    }
}

// A copy of the instance for one export: the host's instance is never touched by it.
std::unique_ptr<ExporterInstance> CopyForExport(const ExporterInstance& from) {
    std::unique_ptr<ExporterInstance> copy(new (std::nothrow) ExporterInstance());
    if (!copy) {
        return nullptr;
    }
    copy->dialogOpen = from.dialogOpen;
    copy->exporterID = from.exporterID;
    copy->hasRanges = false;
    copy->sourceWidth = from.sourceWidth;
    copy->sourceHeight = from.sourceHeight;
    copy->exportAudio = from.exportAudio;
    copy->exportVideo = from.exportVideo;
    copy->fileObject = from.fileObject;
    copy->timeline = from.timeline;
    copy->channelLayout = from.channelLayout;
    copy->ticksPerFrame = from.ticksPerFrame;
    copy->ticksPerSample = from.ticksPerSample;
    copy->audioProgressShare = from.audioProgressShare;
    copy->ticksPerSecond = from.ticksPerSecond;
    copy->audioDepth = from.audioDepth;
    copy->basicSuite = from.basicSuite;
    copy->suites = from.suites;
    std::memcpy(copy->paramDefinitions, from.paramDefinitions, sizeof from.paramDefinitions);
    return copy;
}

PrResult Export(ExportRec& rec) {
    ExporterInstance& original = *InstanceOf<ExportRec>(&rec);
    std::unique_ptr<ExporterInstance> copy = CopyForExport(original);
    if (!copy) {
        return kResultOutOfMemory;
    }
    ExporterInstance& instance = *copy;
    instance.exporterID = rec.exporterID;
    instance.exportAudio = rec.exportAudio;
    instance.exportVideo = rec.exportVideo;
    instance.fileObject = rec.fileObject;
    instance.timeline = rec.timelineID;
    instance.rangeStart = -1;
    instance.rangeEnd = -1;

    PrepareExport(instance);
    const wxCodecInfo& info = *instance.session->info;
    char text[160];
    std::snprintf(text, sizeof text,
                  "es->markerSuite %llu , es->session->info->workflowRenderMarkers %llu",
                  (unsigned long long)reinterpret_cast<std::uintptr_t>(instance.suites.marker),
                  (unsigned long long)(info.workflowRenderMarkers ? 1 : 0));
    instance.session->logText = text;
    const bool renderMarkers = info.workflowRenderMarkers;
    if (instance.suites.marker != nullptr && renderMarkers) {
        BuildMultiRenderRanges(rec, instance, info.workflowRemoveDuplicateMarkers);
    }

    PrResult result = kResultNone;
    if (instance.ranges && instance.hasRanges && renderMarkers) {
        // Every range is rendered whatever the previous one answered, but the first failure is
        // the export's answer: a later range that renders fine must not report the whole export
        // as a success. A cancel by the user stops the export, not only its current range.
        auto ranges = std::move(instance.ranges);
        for (const MultiRenderRange& range : *ranges) {
            const PrResult rangeResult =
                ExportFromStartToEnd(instance, range.start, range.end, true, range.outputName);
            if (result == kResultNone) {
                result = rangeResult;
            }
            if (instance.exportCancelled) {
                break;
            }
        }
    } else {
        result = ExportFromStartToEnd(instance, rec.startTime, rec.endTime, false, std::string());
    }
    FreeExportInfos(instance);
    return result;
}

} // namespace

std::string ExportOutputPath(std::string_view hostPath, int containerSlot) {
    const std::size_t separator = hostPath.find_last_of('/');
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::size_t dot = hostPath.find_last_of('.');
    std::string path(hostPath);
    if (dot != std::string_view::npos && dot >= nameStart) {
        path.resize(dot + 1);
    } else {
        path += '.';
    }
    path += containerSlot == kContainerMp4 ? "mp4" : "mov";
    return path;
}

PrResult PostHostMessage(ExporterInstance& instance, uint32 eventType, std::u16string_view title,
                         std::u16string_view text) {
    const ErrorSuite* error = instance.suites.error;
    if (error == nullptr) {
        return kResultNone;
    }
    // Fresh copies: the host may keep the texts only for the call.
    const std::u16string titleCopy(title);
    const std::u16string textCopy(text);
    return error->SetEventStringUnicode(eventType, titleCopy.c_str(), textCopy.c_str());
}

PrResult ExportFromStartToEnd(ExporterInstance& instance, PrTime start, PrTime end,
                              bool isMarkerRange, const std::string& rangeOutputName) {
    instance.rangeStart = start;
    instance.rangeEnd = end;
    instance.rangeDuration = end - start;
    const PrResult prepared = PrepareExport(instance);
    ExportSession& es = *instance.session;
    wxCodecInfo& info = *es.info;
    CompressionSession& session = SessionOf(instance);
    PrResult result = kResultNone;

    const uint32 pixelFormat = ChoosePixelFormat(info);

    info.audioExported = info.exportAudio;
    const PrTime ticksPerFrame = instance.ticksPerFrame;
    if (ticksPerFrame > 0) {
        info.frameCount = int32_t(instance.rangeDuration / ticksPerFrame);
        info.renderDuration = MakeRational(instance.rangeDuration, ticksPerFrame);
        Rational timecode =
            info.workflowRenderMarkers ? MakeRational(start, ticksPerFrame) : info.sequenceTimecode;
        // Frames to seconds: times the frame duration of the time-code rate.
        info.startTimecode =
            MakeRational(timecode.numerator * int64_t(info.timecodeRate.denominator),
                         int64_t(timecode.denominator) * info.timecodeRate.numerator);
    }

    const std::string hostPath = tvx::Utf16ToUtf8(HostPath(instance));
    const int container = int(instance.recordCopy->Get(tvxOS::SlotContainer));
    const wxString outputPath = wxString::FromUTF8(ExportOutputPath(hostPath, container));

    info.nameSuffix.clear();
    if (isMarkerRange) {
        wxString suffix = RemoveForbiddenFileNameChars(wxString::FromUTF8(rangeOutputName));
        suffix.Replace(wxT("\r\n"), wxT(" "));
        suffix.Replace(wxT("\r"), wxT(" "));
        suffix.Replace(wxT("\n"), wxT(" "));
        info.nameSuffix = suffix.utf8_string();
    }

    session.projectPath = wxT("aep");
    session.SetOutputPath(&info, outputPath);
    session.outputReady = true;
    ReadStoredSettings(*instance.recordCopy, info);

    if (prepared != kResultNone || hostPath.empty()) {
        // The host's error says why, not only that the launch failed.
        session.LogAndReport(wxString(wxT("Launch export error : ")) +
                             (prepared != kResultNone ? wxT("The export has no usable frame rate")
                                                      : wxT("The host gave no output path")));
        result = kResultExportFailed;
    } else if (session.LaunchCodec()) {
        session.LogAndReport(wxT("Launch export error"));
        result = kResultExportFailed;
    }

    // The sequence's VR facts are asked, and their notices logged, whatever the launch gave.
    if (info.vrMode == kVrModeAuto) {
        AskVrFacts(instance, session, info);
    }

    session.logLines.push_back(wxString::Format(
        wxT("Test2 es->markerSuite %llu , es->session->info->workflowRenderMarkers %llu"),
        (unsigned long long)reinterpret_cast<std::uintptr_t>(instance.suites.marker),
        (unsigned long long)(info.workflowRenderMarkers ? 1 : 0)));
    session.logLines.push_back(
        wxString::Format(wxT("footagePxFormatStr : \t %s\r\npixelFormats : \t %llu"),
                         info.footagePixelFormats, (unsigned long long)pixelFormat));
    session.framesWritten = 0;
    session.logLines.push_back(wxString::FromUTF8(es.logText) + wxT("\n"));

    if (info.hasAudio && result == kResultNone) {
        result = ExportAudio(instance, session, info);
    }

    if (info.hasVideo && result == kResultNone) {
        if (instance.suites.progress != nullptr) {
            instance.suites.progress->SetProgressString(instance.exporterID, u"");
        }
        ExportLoopRenderParams loop{};
        loop.reserved37 = 37;
        loop.reserved1 = 1;
        loop.pixelFormat = pixelFormat;
        loop.startTime = start;
        loop.endTime = end;
        loop.progressUsedBefore = info.audioExported && GetHostAppKind(instance) == kHostPremierePro
                                      ? instance.audioProgressShare
                                      : 0.0f;
        loop.progressKeptAfter = info.renameFromExt ? 0.01f : 0.04f;
        result = RunExportLoop(instance, session, loop);
    }

    session.stoppedByUser = instance.exportCancelled;
    session.EndCompression();

    std::free(es.frameBuffer);
    es.frameBuffer = nullptr;
    session.conversionBuffer = nullptr;

    qmErrorHandler& errors = session.ErrorHandler();
    if (errors.HasError()) {
        // The notice names the encode log, or says why there is none; a render with no place for
        // a log has nothing to say here.
        const std::string notice = errors.ExtraText();
        if (!notice.empty()) {
            PostHostMessage(instance, kEventTypeError, u"Tessavox Log File",
                            tvx::Utf8ToUtf16(notice));
        }
        const std::string last = errors.LastError();
        if (!last.empty()) {
            PostHostMessage(instance, kEventTypeError, u"Tessavox Error", tvx::Utf8ToUtf16(last));
        }
        result = kResultErrorsReported;
    }
    return result;
}

PrResult FrameCompletionCallback(uint32, uint32, uint32 repeatCount, PPixHand frame,
                                 void* callbackData) {
    if (callbackData == nullptr) {
        return kResultExportFailed;
    }
    // Called by the host: nothing may escape into its loop.
    try {
        return ExportRenderedFrame(*static_cast<ExporterInstance*>(callbackData), frame,
                                   repeatCount);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tessavox: a frame failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Tessavox: a frame failed\n");
    }
    return kResultExportFailed;
}

PrResult ExportRenderedFrame(ExporterInstance& instance, PPixHand frame, uint32 repeatCount) {
    ExportSession& es = *instance.session;
    const wxCodecInfo& info = *es.info;
    CompressionSession& session = SessionOf(instance);
    if (const PrResult refused = CheckFrameAccess(instance, session, frame);
        refused != kResultNone) {
        return refused;
    }
    const uint32 pixelFormat = ReadPixelFormat(*instance.suites.ppix, session, frame);
    const FrameRoute route = RouteOf(pixelFormat, info.encoderInput16Bit);
    if (!FrameCoversExport(instance, session, info, frame)) {
        return kResultExportFailed;
    }
    DescribeFrame(session, info, ReadPlanes(instance, frame, pixelFormat), route, repeatCount);
    if (session.framesWritten == 0 && !LaunchVideoAtFirstFrame(es, session)) {
        return kResultExportFailed;
    }
    session.conversionBuffer = static_cast<uint8_t*>(es.frameBuffer);
    if (!session.WriteFrames()) {
        session.LogAndReport(wxT("Write video frames error"));
        return kResultExportFailed;
    }
    return kResultNone;
}

PrResult exSDKExport(ExportRec* rec) {
    return Export(*rec);
}
