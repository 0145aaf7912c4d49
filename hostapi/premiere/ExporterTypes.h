#pragma once
// The exporter interface of Premiere Pro and Media Encoder, as this exporter and our test host
// use it: entry point, selectors, result codes and the basic suite. Written from what the
// exporter relies on; where the host's own layout is not something we depend on, the choice here
// is ours and is marked "ours". Host and plug-in compile against this one header, so both sides
// always agree.

#include <cstddef>
#include <cstdint>

namespace ppro {

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using PrResult = int32;
using PrTime = int64; // ticks of the host's time base

constexpr uint32 FourCC(char a, char b, char c, char d) {
    return (uint32(std::uint8_t(a)) << 24) | (uint32(std::uint8_t(b)) << 16) |
           (uint32(std::uint8_t(c)) << 8) | uint32(std::uint8_t(d));
}

// Selectors of xSDKExport.
enum Selector : int32 {
    kSelStartup = 0,
    kSelShutdown = 1,
    kSelBeginInstance = 2,
    kSelGenerateDefaultParams = 3,
    kSelPostProcessParams = 4,
    kSelValidateParamChanged = 5,
    kSelGetParamSummary = 6,
    kSelParamButton = 7,
    kSelEndInstance = 8,
    kSelExport = 9,
    kSelQueryFileExtension = 10,
    kSelQueryReserved11 = 11,
    kSelQueryReserved12 = 12,
    kSelQueryOutputSettings = 13,
    kSelQueryReserved14 = 14,
};

// Result codes the exporter answers (and a few the host answers).
enum Result : PrResult {
    kResultNone = 0,
    kResultParamsChanged = 2,   // a button changed parameters: the host re-reads them
    kResultExportFailed = 6,    // launching the encoder, writing frames or sound failed
    kResultMissingSuite = 7,    // no basic suite, or no parameter suite
    kResultErrorsReported = 20, // errors already shown through the error suite
    kResultCancelled = 29,      // dialog cancelled or already open, store refused
    kResultNoParamSuite = 99,   // output-settings query without parameter suite
    kResultUnsupported = -100,  // the selector is not handled
    kResultOutOfMemory = int32(0x80000002),
    kResultNoPixels = -1,                    // frame callback: a frame without pixels
    kResultExportPaused = int32(0x8003000F), // host: the export was paused
    kResultExportCancelled = -200,           // host: the user cancelled (ours)
    kResultSuiteRefused = -1001,             // host: the basic suite refused a suite (ours)
};

// Application codes the App Info suite reports (information kind 0).
constexpr uint32 kAppPremierePro = FourCC('P', 'P', 'r', 'o');
constexpr uint32 kAppPremiereElements = FourCC('P', 'r', 'E', 'l');
constexpr uint32 kAppMediaEncoder = FourCC('A', 'M', 'E', ' ');
constexpr uint32 kAppAfterEffects = FourCC('F', 'X', 'T', 'C');
static_assert(kAppMediaEncoder == 0x414D4520u && kAppPremierePro == 0x5050726Fu &&
              kAppPremiereElements == 0x5072456Cu && kAppAfterEffects == 0x46585443u);

// The basic suite: every other suite is acquired and released through it by name and version.
// Positions 0 and 1; a refused suite answers non-zero and leaves the pointer null.
struct BasicSuite {
    PrResult (*AcquireSuite)(const char* name, int32 version, const void** suite); // 0
    PrResult (*ReleaseSuite)(const char* name, int32 version);                     // 1
};
static_assert(offsetof(BasicSuite, AcquireSuite) == 0 * sizeof(void*));
static_assert(offsetof(BasicSuite, ReleaseSuite) == 1 * sizeof(void*));

// The standard parameter block: after one 32-bit word, the host function that hands out the
// basic suite. The first word's meaning is ours: the interface version the host speaks.
struct StdParms {
    int32 interfaceVersion;
    BasicSuite* (*GetBasicSuite)();
};
static_assert(offsetof(StdParms, GetBasicSuite) == 8);

using ExportEntryFunc = PrResult (*)(int32 selector, StdParms* stdParms, void* record1,
                                     void* record2);
constexpr const char* kExportEntryName = "xSDKExport";

} // namespace ppro
