#pragma once
// The After Effects plug-in interface as the output module and our test host use it: the entry
// point, result codes, the basic suite, time values, the callbacks' basic data and the opaque
// references the host hands out. Written from what the output module relies on; where the host's
// own layout is nothing we depend on, the choice here is ours and is marked "ours". Host and
// plug-in compile against this one header, so both sides always agree.

#include <cstddef>
#include <cstdint>

namespace ae {

using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using uint8 = std::uint8_t;
using Err = int32;

// Four-character codes: the first character in the most significant byte.
constexpr uint32 FourCC(char a, char b, char c, char d) {
    return (uint32(std::uint8_t(a)) << 24) | (uint32(std::uint8_t(b)) << 16) |
           (uint32(std::uint8_t(c)) << 8) | uint32(std::uint8_t(d));
}

// Result codes of the callbacks and of the host's suite functions.
enum Result : Err {
    kErrNone = 0,
    kErrGeneric = 1,          // a render step failed
    kErrStruct = 2,           // a structure the call needs was not given
    kErrMissingSuite = 516,   // a suite could not be acquired
    kErrUseDefault = 9992,    // the host applies its own default behaviour
    kErrSuiteRefused = -1001, // host: the basic suite refused a suite (ours)
    kErrHostFailure = 17,     // host: what the test host answers for a failure it injects (ours)
};

// A time: value / scale seconds.
struct Time {
    int32 value;
    uint32 scale;
};
static_assert(sizeof(Time) == 8 && offsetof(Time, scale) == 4);

// A ratio with an unsigned denominator (pixel aspect).
struct Ratio {
    int32 num;
    uint32 den;
};

// 16.16 fixed point (frame rates).
using Fixed = int32;
constexpr Fixed kFixedOne = 0x10000;

// The basic suite: every other suite is acquired and released through it by name and version.
// A refused suite answers non-zero and leaves the pointer null. Layout ours.
struct BasicSuite {
    Err (*AcquireSuite)(const char* name, int32 version, const void** suite);
    Err (*ReleaseSuite)(const char* name, int32 version);
};
static_assert(offsetof(BasicSuite, ReleaseSuite) == sizeof(void*));

// What every output-module callback receives first. Layout ours.
struct BasicData {
    const BasicSuite* basicSuite;
    int32 pluginId; // the module's plug-in id, as the host registered it
    int32 flags;    // unused
    void* refcon;   // the refcon given at registration
};

// Opaque references: the host defines what they point to, the plug-in only hands them back.
struct MemHandleRec;
struct OutSpecRec;
struct RQItemRec;
struct OutputModuleRec;
struct CompRec;
struct ItemRec;
struct ProjectRec;
using MemHandle = MemHandleRec*;
using OutSpec = OutSpecRec*;
using RQItem = RQItemRec*;
using OutputModule = OutputModuleRec*;
using Comp = CompRec*;
using Item = ItemRec*;
using Project = ProjectRec*;

// The entry point of the plug-in file. The global refcon is an out value (ours) the output
// module does not use.
using EntryPointFunc = Err (*)(const BasicSuite* basicSuite, int32 majorVersion, int32 minorVersion,
                               int32 pluginId, void** globalRefcon);
constexpr const char* kEntryPointName = "EntryPointFunc";

// Interface versions from this major version on are not ones the output module speaks.
constexpr int32 kFirstUnknownMajorVersion = 128;

} // namespace ae
