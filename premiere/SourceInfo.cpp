/*
 * Reads facts about the source one key at a time through the host's export-info suite. Ask resets
 * the answer and reports any failure, and each getter turns a failure into 0, false or an empty
 * string. The typed getters pick a value out of the answer's union by its type tag. Memory-typed
 * answers, the start time code and the pixel-format lists, are host blocks: they are read and then
 * handed back to the host's memory suite.
 */
#include "premiere/SourceInfo.h"

#include "premiere/ExporterInstance.h"

#include <cstdio>

using namespace ppro;

namespace {

// The answer is cleared before the call and again after a failed call. A half-written answer
// therefore never reaches a caller; a missing suite and a failed call look the same.
bool Ask(const ExporterInstance& instance, int32 key, ExportInfoAnswer& answer) {
    answer = ExportInfoAnswer{};
    const ExportInfoSuite* suite = instance.suites.info;
    if (suite == nullptr ||
        suite->GetExportSourceInfo(instance.exporterID, key, &answer) != kResultNone) {
        answer = ExportInfoAnswer{};
        return false;
    }
    return true;
}

// A host-allocated answer goes back to the host's memory suite.
void FreeHostBlock(const ExporterInstance& instance, void* block) {
    if (block != nullptr && instance.suites.memory != nullptr) {
        instance.suites.memory->PrDisposePtr(block);
    }
}

// Joins the values with ", " and adds no trailing separator: 8, 16 and 32 give "8, 16, 32". 24
// chars hold any 64-bit decimal number.
void AppendList(std::string& out, const uint32* values, uint32 count) {
    char number[24];
    for (uint32 i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(values[i]));
        if (i > 0) {
            out += ", ";
        }
        out += number;
    }
}

// Neither list is printed at all when it holds more entries than this.
constexpr uint32 kMaxListedFormats = 16;

} // namespace

int32 SourceInt(const ExporterInstance& instance, int32 key) {
    ExportInfoAnswer a;
    if (!Ask(instance, key, a)) {
        return 0;
    }
    // Int64 and time answers are narrowed by static_cast, and float answers are truncated toward
    // zero. Every other type is read as the 32-bit member.
    switch (a.type) {
    case kExportInfoTypeInt64:
    case kExportInfoTypeTime:
        return static_cast<int32>(a.value.int64Value);
    case kExportInfoTypeFloat64:
        return static_cast<int32>(a.value.floatValue);
    default:
        return a.value.intValue;
    }
}

PrTime SourceTicks(const ExporterInstance& instance, int32 key) {
    ExportInfoAnswer a;
    if (!Ask(instance, key, a)) {
        return 0;
    }
    // An int32 answer is widened to ticks; any other type is read as the time member.
    return a.type == kExportInfoTypeInt32 ? a.value.intValue : a.value.timeValue;
}

double SourceFloat(const ExporterInstance& instance, int32 key) {
    ExportInfoAnswer a;
    if (!Ask(instance, key, a)) {
        return 0.0;
    }
    return a.type == kExportInfoTypeInt32 ? a.value.intValue : a.value.floatValue;
}

SourceFacts ReadSourceFacts(const ExporterInstance& instance) {
    SourceFacts f;
    f.width = SourceInt(instance, kExportInfoVideoWidth);
    f.height = SourceInt(instance, kExportInfoVideoHeight);
    // A frame duration in ticks, not a rate.
    f.frameDuration = SourceTicks(instance, kExportInfoVideoFrameRate);
    f.fieldType = SourceInt(instance, kExportInfoVideoFieldType);
    f.pixelAspectNum = SourceInt(instance, kExportInfoPixelAspectNumerator);
    f.pixelAspectDen = SourceInt(instance, kExportInfoPixelAspectDenominator);
    f.channelType = SourceInt(instance, kExportInfoAudioChannelsType);
    f.sampleRate = SourceFloat(instance, kExportInfoAudioSampleRate);
    return f;
}

bool SourceTimecode(const ExporterInstance& instance, int64& num, int64& den, bool& dropFrame) {
    ExportInfoAnswer a;
    if (!Ask(instance, kExportInfoSequenceStartTimecode, a) || a.type != kExportInfoTypeMemory ||
        a.value.memValue == nullptr) {
        return false;
    }
    // All fields are copied out before the block goes back to the host; tc must not be read after
    // FreeHostBlock.
    const auto* tc = static_cast<const ExportInfoTimecode*>(a.value.memValue);
    num = tc->numerator;
    den = tc->denominator;
    dropFrame = tc->dropFrame != 0;
    FreeHostBlock(instance, a.value.memValue);
    return true;
}

std::string SourcePixelFormatsText(const ExporterInstance& instance) {
    ExportInfoAnswer a;
    if (!Ask(instance, kExportInfoPixelFormats, a) || a.type != kExportInfoTypeMemory ||
        a.value.memValue == nullptr) {
        return {};
    }
    const auto* list = static_cast<const ExportInfoPixelFormats*>(a.value.memValue);
    // Both lists sit in one array; the second starts right after the first's firstCount values.
    const uint32* values = PixelFormatValues(list);
    std::string out;
    // A first list of 1..16 values is written followed by " | ". A longer one writes only " | ",
    // and an empty one writes nothing. Example: first {a, b}, second {c} give "a, b | c". A second
    // list over 16 is left out.
    if (list->firstCount >= 1 && list->firstCount <= kMaxListedFormats) {
        AppendList(out, values, list->firstCount);
        out += " | ";
    } else if (list->firstCount > kMaxListedFormats) {
        out += " | ";
    }
    if (list->secondCount >= 1 && list->secondCount <= kMaxListedFormats) {
        AppendList(out, values + list->firstCount, list->secondCount);
    }
    FreeHostBlock(instance, a.value.memValue);
    return out;
}
