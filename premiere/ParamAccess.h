#pragma once
// Reading and writing the exporter's parameters through the host's parameter suite. Every read
// starts from zero, so a parameter the host cannot give reads as 0.

#include "hostapi/premiere/ExporterSuites.h"

#include <cstdint>
#include <string_view>
#include <vector>

class ParamAccess {
public:
    ParamAccess(const ppro::ExportParamSuite* suite, ppro::uint32 exporterID,
                ppro::int32 groupIndex = 0)
        : suite_(suite), exporterID_(exporterID), groupIndex_(groupIndex) {}

    bool Available() const { return suite_ != nullptr; }
    const ppro::ExportParamSuite* Suite() const { return suite_; }
    ppro::uint32 ExporterID() const { return exporterID_; }
    ppro::int32 GroupIndex() const { return groupIndex_; }

    // The answer of the last read (GetParamValue or GetArbData).
    ppro::PrResult LastReadResult() const { return lastRead_; }

    ppro::PrResult Read(const char* identifier, ppro::ParamValues& out);
    ppro::int32 ReadInt(const char* identifier);
    double ReadFloat(const char* identifier);
    ppro::PrTime ReadTicks(const char* identifier);
    ppro::ParamRatio ReadRatio(const char* identifier);

    ppro::PrResult Change(const char* identifier, const ppro::ParamValues& values);
    ppro::PrResult SetName(const char* identifier, std::u16string_view name);
    ppro::PrResult SetTooltip(const char* identifier, std::u16string_view tooltip);
    ppro::PrResult ClearValues(const char* identifier);
    ppro::PrResult AddValue(const char* identifier, const ppro::ParamValueCell& value,
                            std::u16string_view text);

    // The size of the data stored with a button (0 when none or unreadable).
    ppro::int32 ArbDataSize(const char* identifier);
    // All the data stored with a button, in a buffer as large as the host says it is.
    std::vector<std::uint8_t> ReadArbData(const char* identifier);
    ppro::PrResult StoreArbData(const char* identifier, const void* data, ppro::int32 size);

private:
    const ppro::ExportParamSuite* suite_;
    ppro::uint32 exporterID_;
    ppro::int32 groupIndex_;
    ppro::PrResult lastRead_ = ppro::kResultNone;
};

// Value cells, for value lists and definitions.
ppro::ParamValueCell IntCell(ppro::int32 v);
ppro::ParamValueCell FloatCell(double v);
ppro::ParamValueCell TicksCell(ppro::PrTime v);
ppro::ParamValueCell RatioCell(ppro::int32 num, ppro::int32 den);
