/*
 * Wraps the host's parameter suite for one exporter ID and one multi-group index, which every call
 * passes on for the caller. Reads clear their output first and clear it again on failure, so a
 * failed read, or a read with no suite, gives a zero-filled value; the typed readers each pick one
 * field of it. lastRead_ keeps the answer of Read and of both arbitrary-data reads, so callers of
 * the typed readers, which drop the result, can still check it. Writes return the host's answer,
 * or kResultMissingSuite, and leave lastRead_ alone.
 */
#include "premiere/ParamAccess.h"

#include <string>

using namespace ppro;

namespace {
// The answer given by calls made without a suite.
constexpr PrResult kNoParamSuite = kResultMissingSuite;

// The host reads texts up to their terminator: hand it a terminated copy.
std::u16string Terminated(std::u16string_view text) {
    // A string_view need not end in a NUL, but the owned copy's c_str() does. The temporary lives
    // until the end of the full expression that hands it to the host.
    return std::u16string(text);
}
} // namespace

PrResult ParamAccess::Read(const char* identifier, ParamValues& out) {
    out = ParamValues{};
    if (suite_ == nullptr) {
        return lastRead_ = kNoParamSuite;
    }
    lastRead_ = suite_->GetParamValue(exporterID_, groupIndex_, identifier, &out);
    if (lastRead_ != kResultNone) {
        // Cleared again so a partial write by a failing host never reaches the caller, who then
        // reads zeros.
        out = ParamValues{};
    }
    return lastRead_;
}

int32 ParamAccess::ReadInt(const char* identifier) {
    ParamValues v;
    Read(identifier, v);
    // The result is dropped here; LastReadResult tells a failed read apart from a stored 0.
    return v.value.intValue;
}

double ParamAccess::ReadFloat(const char* identifier) {
    ParamValues v;
    Read(identifier, v);
    return v.value.floatValue;
}

PrTime ParamAccess::ReadTicks(const char* identifier) {
    ParamValues v;
    Read(identifier, v);
    return v.value.timeValue;
}

ParamRatio ParamAccess::ReadRatio(const char* identifier) {
    ParamValues v;
    Read(identifier, v);
    return v.value.ratioValue;
}

PrResult ParamAccess::Change(const char* identifier, const ParamValues& values) {
    return suite_ != nullptr ? suite_->ChangeParam(exporterID_, groupIndex_, identifier, &values)
                             : kNoParamSuite;
}

PrResult ParamAccess::SetName(const char* identifier, std::u16string_view name) {
    return suite_ != nullptr ? suite_->SetParamName(exporterID_, groupIndex_, identifier,
                                                    Terminated(name).c_str())
                             : kNoParamSuite;
}

PrResult ParamAccess::SetTooltip(const char* identifier, std::u16string_view tooltip) {
    return suite_ != nullptr ? suite_->SetParamDescription(exporterID_, groupIndex_, identifier,
                                                           Terminated(tooltip).c_str())
                             : kNoParamSuite;
}

PrResult ParamAccess::ClearValues(const char* identifier) {
    return suite_ != nullptr ? suite_->ClearConstrainedValues(exporterID_, groupIndex_, identifier)
                             : kNoParamSuite;
}

PrResult ParamAccess::AddValue(const char* identifier, const ParamValueCell& value,
                               std::u16string_view text) {
    return suite_ != nullptr ? suite_->AddConstrainedValuePair(exporterID_, groupIndex_, identifier,
                                                               &value, Terminated(text).c_str())
                             : kNoParamSuite;
}

int32 ParamAccess::ArbDataSize(const char* identifier) {
    if (suite_ == nullptr) {
        lastRead_ = kNoParamSuite;
        return 0;
    }
    int32 size = 0;
    // A null buffer asks for the size alone.
    lastRead_ = suite_->GetArbData(exporterID_, groupIndex_, identifier, &size, nullptr);
    // A failure and a size of 0 or less both count as no data.
    return lastRead_ == kResultNone && size > 0 ? size : 0;
}

std::vector<std::uint8_t> ParamAccess::ReadArbData(const char* identifier) {
    const int32 size = ArbDataSize(identifier);
    if (size <= 0) {
        return {};
    }
    // Room for everything the host holds: it copies all its bytes, however many that is.
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    // got starts at the buffer size. A smaller count from the host shrinks the result to it; a
    // negative count keeps the full buffer.
    int32 got = size;
    lastRead_ = suite_->GetArbData(exporterID_, groupIndex_, identifier, &got, bytes.data());
    if (lastRead_ != kResultNone) {
        return {};
    }
    if (got >= 0 && got < size) {
        bytes.resize(static_cast<size_t>(got));
    }
    return bytes;
}

PrResult ParamAccess::StoreArbData(const char* identifier, const void* data, int32 size) {
    return suite_ != nullptr ? suite_->SetArbData(exporterID_, groupIndex_, identifier, size, data)
                             : kNoParamSuite;
}

// Value-initialized, so every field other than the one set is zero.
ParamValueCell IntCell(int32 v) {
    ParamValueCell c{};
    c.intValue = v;
    return c;
}

ParamValueCell FloatCell(double v) {
    ParamValueCell c{};
    c.floatValue = v;
    return c;
}

ParamValueCell TicksCell(PrTime v) {
    ParamValueCell c{};
    c.timeValue = v;
    return c;
}

ParamValueCell RatioCell(int32 num, int32 den) {
    ParamValueCell c{};
    c.ratioValue = {num, den};
    return c;
}
