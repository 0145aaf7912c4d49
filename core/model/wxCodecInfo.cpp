/*
 * Converts encoding settings between the fixed-slot record and a wxCodecInfo, and puts the
 * persisted fields back to defaults or into their valid ranges. tvxOS_ToCodecInfo copies slots
 * into fields without checking them. ValidateSettings then either resets every setting through
 * ApplyDefaultSettings or replaces each out-of-range field alone. tvxOS_FromCodecInfo writes the
 * fields back slot by slot. The constructor relies on the same defaults path, so a fresh object
 * already holds a complete default set.
 */
#include "core/model/wxCodecInfo.h"

#include <cmath>

namespace {

// Every setting at its default; hostKind belongs to the host that stored the record and stays.
void ApplyDefaultSettings(wxCodecInfo& info) {
    info.recordVersion = static_cast<uint32_t>(tvxOS::Version);
    info.recordValid = true;
    // Because the reset flag stays set, a later ValidateSettings(false) defaults the record again.
    // Only the range-checking branch of ValidateSettings clears the flag.
    info.recordReset = true;
    info.container = kContainerNotChosen;
    info.codecKind = kCodecH264;
    info.streaming = false;
    info.reservedSwitch = 0;
    info.h264Profile = 3;
    info.quality = 70;
    info.rateMode = kRateQuality;
    info.bitrateMbps = 4.0;
    info.speed = 5;
    info.alphaDepth8 = false;
    info.hapSnappy = true;
    info.hapChunks = 1;
    info.fileSizeGB = 0.7;
    info.tune = 1;
    info.gop = 0;
    info.audioCodec = kAudioCodecAuto;
    info.vrMode = 1;
    info.hapDxtEncoder = 2;
    info.bitDepth = 1;
    info.colorRange = 1;
    info.chroma = kChromaAuto;
    info.gifDownscaleStep = 18;
    info.gifColorsStep = 18;
    info.hevcTagHvc1 = true;
    info.audioKbps = 0;
    info.workflowRenderMarkers = false;
    info.workflowRemoveDuplicateMarkers = false;
}

// An out-of-range value is replaced by the fallback, not clamped to the nearer bound. For example,
// an h264Profile of 0 becomes 3, not 1.
void KeepInRange(int32_t& field, int32_t low, int32_t high, int32_t fallback) {
    if (field < low || field > high) {
        field = fallback;
    }
}

// A negative stored value arrives sign-extended and far above any high bound. For example, -1
// becomes 0xFFFFFFFFFFFFFFFF, so a quality of -1 falls back to 70.
void KeepInRange(uint64_t& field, uint64_t low, uint64_t high, uint64_t fallback) {
    if (field < low || field > high) {
        field = fallback;
    }
}

// A NaN compares false both ways, so only a finite value inside the range is kept.
void KeepInRange(double& field, double low, double high, double fallback) {
    // Zero and negative values also fail here. A bitrateMbps of 0.0 is below 0.01 and becomes 4.0.
    if (!std::isfinite(field) || field < low || field > high) {
        field = fallback;
    }
}

// Integer slots are read by their low 32 bits; the 64-bit fields get those bits sign-extended.
int32_t Low32(uint64_t slot) {
    // The high 32 bits are dropped. 0x0000000100000005 reads as 5, and 0x00000000FFFFFFFF reads as
    // -1.
    return static_cast<int32_t>(static_cast<uint32_t>(slot));
}
uint64_t Low32Extended(uint64_t slot) {
    // 0x00000000FFFFFFFF becomes 0xFFFFFFFFFFFFFFFF, so the unsigned range checks reject it
    // instead of seeing 4294967295.
    return static_cast<uint64_t>(int64_t{Low32(slot)});
}
uint64_t Extend(int32_t value) {
    // Writing -1 fills all 64 bits, which Low32 reads back as -1. This keeps the round trip of
    // negative values exact.
    return static_cast<uint64_t>(int64_t{value});
}

} // namespace

// Fields not set here stay zero. Forcing validation fills every persisted setting and leaves
// recordReset set.
wxCodecInfo::wxCodecInfo() {
    pixelAspectNum = 1;
    pixelAspectDen = 1;
    pixelAspect = 1.0f;
    ambisonicLayout = -1;
    reimportSafe = true;
    bt709 = true;
    alphaBitrateFactor = 1.0;
    ValidateSettings(true);
}

wxCodecInfo::~wxCodecInfo() = default;

// This list matches the fields of ApplyDefaultSettings plus hostKind. A new persisted field has to
// be added here, there, in both record conversions and, if it has a range, in ValidateSettings.
void wxCodecInfo::CopySettings(const wxCodecInfo& source) {
    recordVersion = source.recordVersion;
    recordValid = source.recordValid;
    recordReset = source.recordReset;
    container = source.container;
    codecKind = source.codecKind;
    streaming = source.streaming;
    reservedSwitch = source.reservedSwitch;
    h264Profile = source.h264Profile;
    quality = source.quality;
    rateMode = source.rateMode;
    bitrateMbps = source.bitrateMbps;
    speed = source.speed;
    alphaDepth8 = source.alphaDepth8;
    hapSnappy = source.hapSnappy;
    hapChunks = source.hapChunks;
    hostKind = source.hostKind;
    fileSizeGB = source.fileSizeGB;
    tune = source.tune;
    gop = source.gop;
    audioCodec = source.audioCodec;
    vrMode = source.vrMode;
    hapDxtEncoder = source.hapDxtEncoder;
    bitDepth = source.bitDepth;
    colorRange = source.colorRange;
    chroma = source.chroma;
    gifDownscaleStep = source.gifDownscaleStep;
    gifColorsStep = source.gifColorsStep;
    hevcTagHvc1 = source.hevcTagHvc1;
    audioKbps = source.audioKbps;
    workflowRenderMarkers = source.workflowRenderMarkers;
    workflowRemoveDuplicateMarkers = source.workflowRemoveDuplicateMarkers;
}

void wxCodecInfo::ValidateSettings(bool force) {
    // A record is accepted field by field only when it is valid and not marked for reset.
    // Otherwise every setting is replaced, including ones that were in range.
    if (force || !recordValid || recordReset) {
        ApplyDefaultSettings(*this);
    } else {
        // Switches, hostKind and audioKbps are kept as read, with no range check.
        KeepInRange(container, 1, 4, kContainerNotChosen);
        KeepInRange(codecKind, kFirstCodecKind, kLastCodecKind, kCodecH264);
        KeepInRange(quality, 0, 100, 70);
        KeepInRange(h264Profile, 1, 3, 3);
        KeepInRange(rateMode, 1, 3, kRateQuality);
        KeepInRange(bitrateMbps, 0.01, 900.0, 4.0);
        KeepInRange(speed, 0, 8, 5);
        KeepInRange(hapChunks, 1, 16, 1);
        KeepInRange(reservedSwitch, 0, 1, 0);
        KeepInRange(fileSizeGB, 0.001, 400.0, 0.7);
        KeepInRange(tune, 1, 5, 1);
        KeepInRange(gop, 0, 300, 0);
        KeepInRange(audioCodec, 1, 3, kAudioCodecAuto);
        KeepInRange(vrMode, 1, 8, 1);
        KeepInRange(hapDxtEncoder, 1, 3, 2);
        KeepInRange(bitDepth, 1, 2, 1);
        KeepInRange(colorRange, 1, 2, 1);
        KeepInRange(chroma, 1, 4, kChromaAuto);
        KeepInRange(gifDownscaleStep, 0, 18, 18);
        KeepInRange(gifColorsStep, 0, 18, 18);
        // Clearing the flag here marks the repaired values as real settings. Without this, the
        // next validation would discard them.
        recordReset = false;
    }
    // Both branches end by claiming the current version and validity, whatever version or valid
    // value was read.
    recordVersion = static_cast<uint32_t>(tvxOS::Version);
    recordValid = true;
}

// Values are copied as stored. Anything out of range stays in the fields until ValidateSettings
// runs.
void tvxOS_ToCodecInfo(const tvxOS& record, wxCodecInfo& info) {
    info.recordVersion = static_cast<uint32_t>(record.Get(tvxOS::SlotRecordVersion));
    // Only exactly 1 counts. A stored 2 reads as false, and an invalid record is fully defaulted
    // by the next validation.
    info.recordValid = record.Get(tvxOS::SlotRecordValid) == 1;
    info.recordReset = record.Get(tvxOS::SlotRecordReset) == 1;
    info.container = Low32(record.Get(tvxOS::SlotContainer));
    info.codecKind = Low32(record.Get(tvxOS::SlotCodecKind));
    info.streaming = record.Get(tvxOS::SlotStreaming) != 0;
    info.reservedSwitch = Low32(record.Get(tvxOS::SlotReservedSwitch));
    info.h264Profile = Low32(record.Get(tvxOS::SlotH264Profile));
    info.quality = Low32Extended(record.Get(tvxOS::SlotQuality));
    info.rateMode = Low32(record.Get(tvxOS::SlotRateMode));
    // The eight bytes are taken as a double's bit pattern. A NaN can arrive here and is caught
    // later by the double KeepInRange.
    info.bitrateMbps = record.GetDouble(tvxOS::SlotBitrateMbps);
    info.speed = Low32Extended(record.Get(tvxOS::SlotSpeed));
    info.alphaDepth8 = record.Get(tvxOS::SlotAlphaDepth8) != 0;
    info.hapSnappy = record.Get(tvxOS::SlotHapSnappy) != 0;
    info.hapChunks = Low32Extended(record.Get(tvxOS::SlotHapChunks));
    info.hostKind = Low32(record.Get(tvxOS::SlotHostKind));
    info.fileSizeGB = record.GetDouble(tvxOS::SlotFileSizeGB);
    info.tune = Low32(record.Get(tvxOS::SlotTune));
    info.gop = Low32Extended(record.Get(tvxOS::SlotGop));
    info.audioCodec = Low32(record.Get(tvxOS::SlotAudioCodec));
    info.vrMode = Low32(record.Get(tvxOS::SlotVrMode));
    info.hapDxtEncoder = Low32(record.Get(tvxOS::SlotHapDxtEncoder));
    info.bitDepth = Low32(record.Get(tvxOS::SlotBitDepth));
    info.colorRange = Low32(record.Get(tvxOS::SlotColorRange));
    info.chroma = Low32(record.Get(tvxOS::SlotChroma));
    info.gifDownscaleStep = Low32Extended(record.Get(tvxOS::SlotGifDownscaleStep));
    info.gifColorsStep = Low32Extended(record.Get(tvxOS::SlotGifColorsStep));
    info.hevcTagHvc1 = record.Get(tvxOS::SlotHevcTagHvc1) != 0;
    info.audioKbps = Low32Extended(record.Get(tvxOS::SlotAudioKbps));
    info.workflowRenderMarkers = record.Get(tvxOS::SlotWorkflowRenderMarkers) != 0;
    info.workflowRemoveDuplicateMarkers =
        record.Get(tvxOS::SlotWorkflowRemoveDuplicateMarkers) != 0;
}

void tvxOS_FromCodecInfo(tvxOS& record, const wxCodecInfo& info) {
    // The version written is always the constant, not info.recordVersion.
    record.Set(tvxOS::SlotRecordVersion, tvxOS::Version);
    record.Set(tvxOS::SlotRecordValid, info.recordValid ? 1 : 0);
    record.Set(tvxOS::SlotRecordReset, info.recordReset ? 1 : 0);
    record.Set(tvxOS::SlotContainer, Extend(info.container));
    record.Set(tvxOS::SlotCodecKind, Extend(info.codecKind));
    record.Set(tvxOS::SlotStreaming, info.streaming ? 1 : 0);
    record.Set(tvxOS::SlotReservedSwitch, Extend(info.reservedSwitch));
    record.Set(tvxOS::SlotH264Profile, Extend(info.h264Profile));
    // The 64-bit fields are already the slot's width and are written unchanged, without Extend.
    record.Set(tvxOS::SlotQuality, info.quality);
    record.Set(tvxOS::SlotRateMode, Extend(info.rateMode));
    record.SetDouble(tvxOS::SlotBitrateMbps, info.bitrateMbps);
    record.Set(tvxOS::SlotSpeed, info.speed);
    record.Set(tvxOS::SlotAlphaDepth8, info.alphaDepth8 ? 1 : 0);
    record.Set(tvxOS::SlotHapSnappy, info.hapSnappy ? 1 : 0);
    record.Set(tvxOS::SlotHapChunks, info.hapChunks);
    record.Set(tvxOS::SlotHostKind, Extend(info.hostKind));
    record.SetDouble(tvxOS::SlotFileSizeGB, info.fileSizeGB);
    record.Set(tvxOS::SlotTune, Extend(info.tune));
    record.Set(tvxOS::SlotGop, info.gop);
    record.Set(tvxOS::SlotAudioCodec, Extend(info.audioCodec));
    record.Set(tvxOS::SlotVrMode, Extend(info.vrMode));
    record.Set(tvxOS::SlotHapDxtEncoder, Extend(info.hapDxtEncoder));
    record.Set(tvxOS::SlotBitDepth, Extend(info.bitDepth));
    record.Set(tvxOS::SlotColorRange, Extend(info.colorRange));
    record.Set(tvxOS::SlotChroma, Extend(info.chroma));
    record.Set(tvxOS::SlotGifDownscaleStep, info.gifDownscaleStep);
    record.Set(tvxOS::SlotGifColorsStep, info.gifColorsStep);
    record.Set(tvxOS::SlotHevcTagHvc1, info.hevcTagHvc1 ? 1 : 0);
    record.Set(tvxOS::SlotAudioKbps, info.audioKbps);
    record.Set(tvxOS::SlotWorkflowRenderMarkers, info.workflowRenderMarkers ? 1 : 0);
    record.Set(tvxOS::SlotWorkflowRemoveDuplicateMarkers,
               info.workflowRemoveDuplicateMarkers ? 1 : 0);
}
