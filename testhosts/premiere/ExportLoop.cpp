// The host's export loop and the frames it hands the exporter: the exporter asks for a pixel
// format and a time range; the host renders every frame of the range at the export's size and
// frame rate in that format and calls the exporter back with it, stopping at the first answer
// that is not 0. The user's pause and cancel reach the exporter as the loop's answer.

#include "hostapi/premiere/PixelFormats.h"
#include "testhosts/premiere/ExportSuiteFunctions.h"
#include "testhosts/premiere/PproHost.h"

#include <algorithm>

namespace tvx::pprohost {

using namespace ppro;

namespace {

// Accepts only the single frame the host holds in its export state. A null handle or any other
// pointer is logged as a problem and yields null, which every PPix function below turns into
// kResultHostRefused.
SyntheticFrame* FrameOf(PPixHand frame) {
    ExportHostState& state = CurrentHost().ExportState();
    if (frame == nullptr || reinterpret_cast<SyntheticFrame*>(frame) != state.frame.get()) {
        CurrentHost().Ledger().AddProblem("a PPix function was called with a frame the host "
                                          "is not delivering");
        return nullptr;
    }
    return state.frame.get();
}

// Returns the stored integer cell, or fallback when the exporter defined no parameter with that
// identifier. The parameter's type is not checked.
int32 ParamInt(PproHost& host, const char* identifier, int32 fallback) {
    const StoredParam* p = host.Params().Find(identifier);
    return p != nullptr ? p->values.value.intValue : fallback;
}

} // namespace

// Starts from the tick duration of the frame-rate parameter, or from the host's frame duration
// when the exporter defined no such parameter.
PrTime ExportFrameDuration(PproHost& host) {
    const PrTime ticks = host.Options().ticksPerSecond;
    const StoredParam* fps = host.Params().Find(kParamVideoFPS);
    PrTime duration = fps != nullptr ? fps->values.value.timeValue : host.FrameDuration();
    // Integer division gives 1 for any duration above half a second up to one second, and that
    // case is read as the custom choice. For example, a custom rate of 25 gives ticks/25. A
    // missing or zero custom parameter clamps to 1, which is one frame per second.
    if (duration > 0 && ticks / duration == 1) { // "Custom": the rate is its own parameter
        duration = ticks / std::clamp(ParamInt(host, kParamCustomFPS, 1), 1, 999);
    }
    // A zero or negative duration falls back to the host's own frame duration; the loop still
    // refuses if that is not positive either.
    return duration > 0 ? duration : host.FrameDuration();
}

// The exporter ID is unused and passes is only recorded. Every call that gets past the null check
// appends exactly one ExportLoopRecord to state.loops, holding the final answer and the count of
// callbacks made.
PrResult DoMultiPassExportLoop(uint32, const ExportLoopRenderParams* params, uint32 passes,
                               FrameCompletionFunc callback, void* callbackData) {
    PproHost& host = CurrentHost();
    ExportHostState& state = host.ExportState();
    const ExportHostOptions& o = host.Options().exportOptions;
    // This is the only refusal that leaves no loop record behind.
    if (params == nullptr || callback == nullptr) {
        host.Ledger().AddProblem("the export loop was started without its record or callback");
        return kResultHostRefused;
    }
    ExportLoopRecord record;
    record.params = *params;
    record.passes = passes;

    // A non-zero host option overrides the exporter's requested pixel format and the width and
    // height parameters. A zero option falls through to the exporter's choice.
    const uint32 format = o.deliverFormat != 0 ? o.deliverFormat : params->pixelFormat;
    const int width = o.deliverWidth > 0 ? o.deliverWidth : ParamInt(host, kParamVideoWidth, 0);
    const int height = o.deliverHeight > 0 ? o.deliverHeight : ParamInt(host, kParamVideoHeight, 0);
    const PrTime duration = ExportFrameDuration(host);
    // An unrenderable request is still logged as a loop record, with no frames delivered and the
    // refusal as its answer.
    if (!SyntheticFrame::Supported(format) || width <= 0 || height <= 0 || duration <= 0) {
        host.Ledger().AddProblem("the export loop cannot render pixel format " +
                                 std::to_string(format) + " at " + std::to_string(width) + "x" +
                                 std::to_string(height));
        record.answer = kResultHostRefused;
        state.loops.push_back(record);
        return record.answer;
    }
    // The frame is kept across loops while its format and size match, so its alpha rendering and
    // reported row bytes carry over. A new frame is built only when one of these changes.
    if (state.frame == nullptr || state.frame->PixelFormat() != format ||
        state.frame->Width() != width || state.frame->Height() != height) {
        state.frame = std::make_unique<SyntheticFrame>(format, width, height, o.sourceAlpha,
                                                       o.rowPadding, o.detail);
        const HostAlphaSettings& alpha = host.Options().alpha;
        // The matte colour's bits 16–23, 8–15 and 0–7 become the first three bytes, with 255 last.
        // For example, 0x102030 gives {0x10, 0x20, 0x30, 255}.
        state.frame->RenderAlpha(alpha.type != 0,
                                 {std::uint8_t(alpha.matteColour >> 16),
                                  std::uint8_t(alpha.matteColour >> 8),
                                  std::uint8_t(alpha.matteColour), 255},
                                 alpha.invert != 0);
        if (o.reportedRowBytes != 0) {
            state.frame->ReportRowBytes(o.reportedRowBytes);
        }
    }

    // An empty range (start at or past end) makes no callback and answers kResultNone.
    PrResult answer = kResultNone;
    for (PrTime t = params->startTime; t < params->endTime;) {
        // Frame numbers count from time zero, not from the range start. For example, a start of 10
        // durations makes the first frame number 10.
        const auto frameNumber = static_cast<std::uint32_t>(t / duration);
        // Cancellation is sticky in the state. Once set, every later loop stops at its first frame
        // with kResultExportCancelled and delivers nothing.
        if (state.cancelled || int64(frameNumber) == o.cancelAtFrame) {
            state.cancelled = true;
            answer = kResultExportCancelled;
            break;
        }
        // The pause is delivered once per export state. A later loop passes the same frame without
        // pausing.
        if (int64(frameNumber) == o.pauseAtFrame && !state.pauseDelivered) {
            state.pauseDelivered = true;
            answer = kResultExportPaused;
            break;
        }
        // A repeated frame covers the next frames of the range; a pause or cancel that falls
        // inside it cuts it there, so the copies before it are all the exporter gets.
        const PrTime left = (params->endTime - t + duration - 1) / duration;
        // Since t < endTime, left is at least 1, so repeat is always at least 1.
        int64 repeat = std::clamp<int64>(o.repeat, 1, left);
        // Once the pause has been delivered, its entry is -1, which can never exceed a frame
        // number. For example, at frame 10 with repeat 5 and cancel at 12, repeat becomes 2. The
        // next step then lands on frame 12, where the cancel check fires.
        for (const int at : {o.cancelAtFrame, state.pauseDelivered ? -1 : o.pauseAtFrame}) {
            if (at > int64(frameNumber) && at < int64(frameNumber) + repeat) {
                repeat = at - int64(frameNumber);
            }
        }
        // The frame is drawn even when nullFrameAt sends a null handle. Any PPix call the exporter
        // makes on that null handle is refused and logged.
        state.frame->Draw(frameNumber);
        PPixHand frame = int64(frameNumber) == o.nullFrameAt
                             ? nullptr
                             : reinterpret_cast<PPixHand>(state.frame.get());
        // A null-handle frame still counts as delivered, both in the state and in the record.
        state.framesDelivered.push_back(frameNumber);
        ++record.framesDelivered;
        answer = callback(0, frameNumber, uint32(repeat), frame, callbackData);
        if (answer != kResultNone) {
            break;
        }
        // The loop skips every time the repeated frame covered, so a repeat of 3 advances three
        // durations.
        t += repeat * duration;
    }
    record.answer = answer;
    state.loops.push_back(record);
    return answer;
}

// The access mode is ignored; the returned pointer points into the host-owned frame.
PrResult GetPixels(PPixHand frame, int32, char** outPixels) {
    SyntheticFrame* f = FrameOf(frame);
    if (f == nullptr || outPixels == nullptr) {
        return kResultHostRefused;
    }
    *outPixels = f->Pixels();
    return kResultNone;
}

PrResult GetBounds(PPixHand frame, int32* outWidth, int32* outHeight) {
    SyntheticFrame* f = FrameOf(frame);
    // The refuseFrameBounds option makes this refuse even for the valid current frame.
    if (f == nullptr || outWidth == nullptr || outHeight == nullptr ||
        CurrentHost().Options().exportOptions.refuseFrameBounds) {
        return kResultHostRefused;
    }
    *outWidth = f->Width();
    *outHeight = f->Height();
    return kResultNone;
}

PrResult GetRowBytes(PPixHand frame, int32* outRowBytes) {
    SyntheticFrame* f = FrameOf(frame);
    if (f == nullptr || outRowBytes == nullptr) {
        return kResultHostRefused;
    }
    *outRowBytes = f->RowBytes();
    return kResultNone;
}

PrResult GetPixelFormat(PPixHand frame, uint32* outFormat) {
    SyntheticFrame* f = FrameOf(frame);
    if (f == nullptr || outFormat == nullptr) {
        return kResultHostRefused;
    }
    *outFormat = f->PixelFormat();
    return kResultNone;
}

PrResult GetYUV420PlanarBuffers(PPixHand frame, int32, char** outY, uint32* outYRowBytes,
                                char** outU, uint32* outURowBytes, char** outV,
                                uint32* outVRowBytes) {
    SyntheticFrame* f = FrameOf(frame);
    // The three plane pointers are served only for a YUV 4:2:0 planar frame, and only when all six
    // outputs are given. The Y row bytes come from RowBytes, while U and V come from
    // PlaneRowBytes.
    if (f == nullptr || f->PixelFormat() != kPixelFormatYUV420Planar || outY == nullptr ||
        outYRowBytes == nullptr || outU == nullptr || outURowBytes == nullptr || outV == nullptr ||
        outVRowBytes == nullptr) {
        return kResultHostRefused;
    }
    *outY = f->Plane(0);
    *outYRowBytes = uint32(f->RowBytes());
    *outU = f->Plane(1);
    *outURowBytes = f->PlaneRowBytes(1);
    *outV = f->Plane(2);
    *outVRowBytes = f->PlaneRowBytes(2);
    return kResultNone;
}

} // namespace tvx::pprohost
