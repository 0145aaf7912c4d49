/*
 * Builds the function table of every suite the host hands to a plug-in, and serves those tables by
 * name and version. Each table starts with every position set to a trap that prints the suite's
 * name and the position, then aborts. The Tables constructor then overwrites the positions this
 * host answers. All tables live in one function-local static built on first use. Registry lists
 * them in SuiteId order, so a trap can name its suite through SuiteName. The served functions read
 * and change the state of CurrentHost().
 */
#include "testhosts/premiere/PproServedSuites.h"

#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "hostapi/premiere/ExporterSuites.h"
#include "testhosts/premiere/ExportHost.h"
#include "testhosts/premiere/ExportSuiteFunctions.h"
#include "testhosts/premiere/PproHost.h"
#include "testhosts/premiere/SequenceMarkers.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tvx::pprohost {

using namespace ppro;

namespace {

// ---- traps: a position this host does not serve stops the run loudly -----------------------

enum SuiteId {
    // These values index the Registry array through SuiteName, so their order must match the Entry
    // list there; kSuiteCount sizes that array and must stay last.
    kMemory,
    kParam,
    kProgress,
    kFile,
    kInfo,
    kError,
    kClipRender,
    kMarker,
    kPPix,
    kSeqAudio1,
    kSeqRender,
    kTime,
    kWindow,
    kAppSettings,
    kAudio,
    kUtility,
    kPPix2,
    kString,
    kAppInfo,
    kSeqAudio2,
    kSeqInfo,
    kSuiteCount
};

// Declared ahead because Trap needs it, while its definition reads Registry, which comes after the
// tables.
const char* SuiteName(int id);

// One distinct function per suite and position, both fixed at compile time, so the message can
// name them; abort ends the process, so nothing returns to the plug-in.
template <int S, std::size_t P> void Trap() {
    std::fprintf(stderr,
                 "tvx-ppro-host: the plug-in called position %zu of \"%s\", which this host "
                 "does not serve\n",
                 P, SuiteName(S));
    std::abort();
}

// Expands to an array of &Trap<S,0> through &Trap<S,n-1>, one per position of the table.
template <int S, std::size_t... P>
constexpr std::array<SuiteSlot, sizeof...(P)> MakeTraps(std::index_sequence<P...>) {
    return {&Trap<S, P>...};
}

// Every position of the table first traps; the served ones are then set by name.
template <int S, class Suite> Suite Trapped() {
    // The suite struct is treated as an array of SuiteSlot-sized positions; a size that is not a
    // whole number of slots fails the build instead of leaving a tail unset.
    static_assert(sizeof(Suite) % sizeof(SuiteSlot) == 0);
    constexpr std::size_t n = sizeof(Suite) / sizeof(SuiteSlot);
    const auto traps = MakeTraps<S>(std::make_index_sequence<n>{});
    Suite suite;
    // Overwrites every position with its trap: a table of 3 slots gets Trap<S,0>, Trap<S,1> and
    // Trap<S,2>, and the constructor later replaces the served ones.
    std::memcpy(static_cast<void*>(&suite), traps.data(), sizeof(Suite));
    return suite;
}

// ---- memory ---------------------------------------------------------------------------------

void* NewPtrClear(uint64 size) {
    // True asks the host for zeroed memory; blocks come from and go back to the same host's
    // Allocate and Free.
    return CurrentHost().Allocate(size, true);
}
void* NewPtr(uint64 size) {
    return CurrentHost().Allocate(size, false);
}
void DisposePtr(void* block) {
    CurrentHost().Free(block);
}

// ---- parameters -----------------------------------------------------------------------------

constexpr PrResult kNoSuchParam = -1002; // ours

// Reads at most kParamIdentifierChars bytes, so an identifier that fills its whole field without a
// terminator still stops there; null gives the empty string.
std::string Ident(const char* identifier) {
    return identifier != nullptr
               ? std::string(identifier, strnlen(identifier, kParamIdentifierChars))
               : std::string();
}

// Every name, tooltip and message from the exporter is read through here, so they all share the
// 4096-unit bound given to BoundedUtf16.
std::u16string Text16(const char16_t* text) {
    return std::u16string(BoundedUtf16(text, 4096));
}

PrResult SetParamsVersion(uint32, int32 version) {
    CurrentHost().Params().paramsVersion = version;
    return kResultNone;
}

PrResult EndParamDefinitions(uint32) {
    // Counted rather than treated as a one-time switch, so each repeated call is recorded.
    ++CurrentHost().Params().endDefinitionsCalls;
    return kResultNone;
}

PrResult AddMultiGroup(uint32, int32* outIndex) {
    int32 index = 0;
    // The index is written back even when the host's AddMultiGroup fails, in which case the caller
    // gets whatever index holds, starting from 0.
    const PrResult r = CurrentHost().Params().AddMultiGroup(index);
    if (outIndex != nullptr) {
        *outIndex = index;
    }
    return r;
}

PrResult AddParam(uint32, int32 groupIndex, const char* parent, const ParamDefinition* def) {
    if (def == nullptr) {
        return kNoSuchParam;
    }
    // The parent is looked up by identifier; Params decides what an unknown parent or group index
    // yields.
    return CurrentHost().Params().AddParam(groupIndex, Ident(parent), *def);
}

PrResult AddParamGroup(uint32, int32 groupIndex, const char* parent, const char* identifier,
                       const char16_t* name, int32 hidden, int32 topLevel, int32 collapsible) {
    // Packed in the order hidden, topLevel, collapsible for Params().AddGroup.
    const int32 flags[3] = {hidden, topLevel, collapsible};
    return CurrentHost().Params().AddGroup(groupIndex, Ident(parent), Ident(identifier),
                                           Text16(name), flags);
}

PrResult ChangeParam(uint32, int32, const char* identifier, const ParamValues* values) {
    StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    // Groups hold no values and are refused. Only the range, the value and the disabled and hidden
    // flags change; the name, the constrained values and the arbitrary data stay as they are.
    if (p == nullptr || p->isGroup || values == nullptr) {
        return kNoSuchParam;
    }
    p->values.rangeMin = values->rangeMin;
    p->values.rangeMax = values->rangeMax;
    p->values.value = values->value;
    p->values.disabled = values->disabled;
    p->values.hidden = values->hidden;
    return kResultNone;
}

// The host's own alpha settings, which it answers although the exporter never defined them.
bool HostAlphaParam(const std::string& identifier, ParamValues& out) {
    const HostAlphaSettings& alpha = CurrentHost().Options().alpha;
    // Each alpha identifier answers one int field; the rest of ParamValues is reset so nothing
    // from the caller's buffer survives in the answer.
    const std::pair<const char*, int32> values[] = {
        {kParamVideoAlphaType, alpha.type},
        {kParamVideoAlphaMatteColor, alpha.matteColour},
        {kParamVideoAlphaInvert, alpha.invert},
    };
    for (const auto& [name, value] : values) {
        if (identifier == name) {
            out = ParamValues{};
            out.value.intValue = value;
            return true;
        }
    }
    return false;
}

PrResult GetParamValue(uint32, int32, const char* identifier, ParamValues* out) {
    const StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    // A stored param with the same identifier wins, so the alpha settings answer only when the
    // exporter never defined one. For example, kParamVideoAlphaType with no stored param returns
    // alpha.type as intValue.
    if (p == nullptr && out != nullptr && HostAlphaParam(Ident(identifier), *out)) {
        return kResultNone;
    }
    if (p == nullptr || p->isGroup || out == nullptr) {
        return kNoSuchParam;
    }
    *out = p->values;
    // The blob itself is not handed out here; arbDataSize tells the caller how many bytes to ask
    // GetArbData for.
    out->arbData = nullptr;
    out->arbDataSize = static_cast<int32>(p->arb.size());
    return kResultNone;
}

PrResult SetParamName(uint32, int32, const char* identifier, const char16_t* name) {
    StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    if (p == nullptr) {
        return kNoSuchParam;
    }
    p->name = Text16(name);
    return kResultNone;
}

PrResult AddConstrainedValuePair(uint32, int32, const char* identifier, const ParamValueCell* value,
                                 const char16_t* text) {
    StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    if (p == nullptr || p->isGroup || value == nullptr) {
        return kNoSuchParam;
    }
    p->valueList.emplace_back(*value, Text16(text));
    return kResultNone;
}

PrResult ClearConstrainedValues(uint32, int32, const char* identifier) {
    StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    if (p == nullptr || p->isGroup) {
        return kNoSuchParam;
    }
    p->valueList.clear();
    return kResultNone;
}

PrResult GetArbData(uint32, int32, const char* identifier, int32* ioSize, void* buffer) {
    const StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    if (p == nullptr || p->isGroup || ioSize == nullptr) {
        return kNoSuchParam;
    }
    // Call with a null buffer to learn the size first; on success ioSize is set to the stored byte
    // count, and an empty blob copies nothing.
    const auto size = static_cast<int32>(p->arb.size());
    if (buffer != nullptr && size > 0) {
        // As the host's contract says: all the stored bytes, whatever room the caller claims.
        std::memcpy(buffer, p->arb.data(), p->arb.size());
    }
    *ioSize = size;
    return kResultNone;
}

PrResult SetArbData(uint32, int32, const char* identifier, int32 size, const void* data) {
    StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    // Size 0 with null data passes and stores an empty blob that hasArb still marks as set.
    if (p == nullptr || p->isGroup || size < 0 || (size > 0 && data == nullptr)) {
        return kNoSuchParam;
    }
    // The refusal option is checked only after the arguments pass, so bad arguments still get
    // kNoSuchParam rather than kResultHostRefused.
    if (CurrentHost().Options().refuseArbStore) {
        return kResultHostRefused;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    p->arb.assign(bytes, bytes + size);
    p->hasArb = true;
    // Kept equal to arb.size(), so ChangeParam and GetParamValue see the same size as GetArbData.
    p->values.arbDataSize = size;
    return kResultNone;
}

PrResult SetParamDescription(uint32, int32, const char* identifier, const char16_t* tooltip) {
    StoredParam* p = CurrentHost().Params().Find(Ident(identifier));
    if (p == nullptr) {
        return kNoSuchParam;
    }
    p->tooltip = Text16(tooltip);
    return kResultNone;
}

// ---- source facts, time, window, application ------------------------------------------------

PrResult GetExportSourceInfo(uint32, int32 key, ExportInfoAnswer* out) {
    if (out == nullptr) {
        return kNoSuchParam;
    }
    // The host's SourceInfo chooses the answer by key and gives its own result code.
    return CurrentHost().SourceInfo(key, *out);
}

PrResult GetTicksPerSecond(PrTime* out) {
    if (out == nullptr) {
        return kNoSuchParam;
    }
    *out = CurrentHost().Options().ticksPerSecond;
    return kResultNone;
}

PrResult GetTicksPerAudioSample(float rate, PrTime* out) {
    // The negated test also rejects a NaN rate, which a plain rate <= 0 would let through.
    if (out == nullptr || !(rate > 0.0f)) {
        return kNoSuchParam;
    }
    *out = static_cast<PrTime>(static_cast<double>(CurrentHost().Options().ticksPerSecond) / rate);
    return kResultNone;
}

void* GetMainWindow() {
    return nullptr;
} // no host window on this machine

PrResult GetAppInfo(int32 kind, void* out) {
    if (out == nullptr) {
        return kNoSuchParam;
    }
    const HostOptions& o = CurrentHost().Options();
    // The application code is always answered; the version only when the options say one is
    // available.
    if (kind == kAppInfoApplicationCode) {
        *static_cast<uint32*>(out) = o.appCode;
        return kResultNone;
    }
    if (kind == kAppInfoVersion && o.versionAvailable) {
        std::memcpy(out, o.version, sizeof(o.version));
        return kResultNone;
    }
    if (kind == kAppInfoVersion) {
        // A host that cannot say may still have scribbled on the words: only its answer counts.
        std::memset(out, 0xFF, sizeof(o.version));
    }
    return kNoSuchParam;
}

// ---- progress and errors: recorded, shown on standard error ---------------------------------

PrResult SetProgressString(uint32, const char16_t* text) {
    // Progress text is only recorded, while error events below are also printed.
    CurrentHost().RecordEvent("progress text: " + Utf16ToUtf8(Text16(text)));
    return kResultNone;
}

PrResult SetEventStringUnicode(uint32 type, const char16_t* title, const char16_t* text) {
    // The same "event TYPE: TITLE: TEXT" line goes to standard error and to the host's event
    // record.
    const std::string line = "event " + std::to_string(type) + ": " + Utf16ToUtf8(Text16(title)) +
                             ": " + Utf16ToUtf8(Text16(text));
    std::fprintf(stderr, "tvx-ppro-host: %s\n", line.c_str());
    CurrentHost().RecordEvent(line);
    return kResultNone;
}

// ---- the tables -----------------------------------------------------------------------------

struct Tables {
    // Each member starts fully trapped through its default initializer, and the constructor body
    // sets only the served positions, so any position left out keeps its trap.
    MemoryManagerSuite memory = Trapped<kMemory, MemoryManagerSuite>();
    ExportParamSuite param = Trapped<kParam, ExportParamSuite>();
    ExportProgressSuite progress = Trapped<kProgress, ExportProgressSuite>();
    ExportFileSuite file = Trapped<kFile, ExportFileSuite>();
    ExportInfoSuite info = Trapped<kInfo, ExportInfoSuite>();
    ErrorSuite error = Trapped<kError, ErrorSuite>();
    ClipRenderSuite clipRender = Trapped<kClipRender, ClipRenderSuite>();
    MarkerSuite marker = Trapped<kMarker, MarkerSuite>();
    PPixSuite ppix = Trapped<kPPix, PPixSuite>();
    SequenceAudioSuite1 seqAudio1 = Trapped<kSeqAudio1, SequenceAudioSuite1>();
    SequenceRenderSuite seqRender = Trapped<kSeqRender, SequenceRenderSuite>();
    TimeSuite time = Trapped<kTime, TimeSuite>();
    WindowSuite window = Trapped<kWindow, WindowSuite>();
    ApplicationSettingsSuite appSettings = Trapped<kAppSettings, ApplicationSettingsSuite>();
    AudioSuite audio = Trapped<kAudio, AudioSuite>();
    ExporterUtilitySuite utility = Trapped<kUtility, ExporterUtilitySuite>();
    PPix2Suite ppix2 = Trapped<kPPix2, PPix2Suite>();
    StringSuite string = Trapped<kString, StringSuite>();
    AppInfoSuite appInfo = Trapped<kAppInfo, AppInfoSuite>();
    SequenceAudioSuite2 seqAudio2 = Trapped<kSeqAudio2, SequenceAudioSuite2>();
    SequenceInfoSuite seqInfo = Trapped<kSeqInfo, SequenceInfoSuite>();

    Tables() {
        memory.NewPtrClear = NewPtrClear;
        memory.NewPtr = NewPtr;
        memory.PrDisposePtr = DisposePtr;

        param.SetParamsVersion = SetParamsVersion;
        param.EndParamDefinitions = EndParamDefinitions;
        param.AddMultiGroup = AddMultiGroup;
        param.AddParam = AddParam;
        param.AddParamGroup = AddParamGroup;
        param.ChangeParam = ChangeParam;
        param.GetParamValue = GetParamValue;
        param.SetParamName = SetParamName;
        param.AddConstrainedValuePair = AddConstrainedValuePair;
        param.ClearConstrainedValues = ClearConstrainedValues;
        param.GetArbData = GetArbData;
        param.SetArbData = SetArbData;
        param.SetParamDescription = SetParamDescription;

        progress.SetProgressString = SetProgressString;
        info.GetExportSourceInfo = GetExportSourceInfo;
        error.SetEventStringUnicode = SetEventStringUnicode;
        time.GetTicksPerSecond = GetTicksPerSecond;
        time.GetTicksPerAudioSample = GetTicksPerAudioSample;
        window.GetMainWindow = GetMainWindow;
        appInfo.GetAppInfo = GetAppInfo;
        // These tables are handed to InstallExportSuites and the marker table to
        // InstallMarkerSuite; the clip render, sequence render, application settings and string
        // tables are not touched in this constructor.
        InstallExportSuites(progress, file, ppix, ppix2, seqAudio1, seqAudio2, audio, utility,
                            seqInfo);
        InstallMarkerSuite(marker);
    }
};

Tables& AllTables() {
    // Built on first use, whether that first use is a suite lookup or a trap naming its suite, so
    // every lookup sees the tables at one address.
    static Tables tables;
    return tables;
}

using testhost::Entry;
using testhost::SuiteEntry;

const std::array<SuiteEntry, kSuiteCount>& Registry() {
    // Initialized once; building it also builds the tables through AllTables.
    static const std::array<SuiteEntry, kSuiteCount> entries = [] {
        Tables& t = AllTables();
        // In SuiteId order, so a trap can name its suite.
        return std::array<SuiteEntry, kSuiteCount>{
            Entry(t.memory), Entry(t.param),       Entry(t.progress),   Entry(t.file),
            Entry(t.info),   Entry(t.error),       Entry(t.clipRender), Entry(t.marker),
            Entry(t.ppix),   Entry(t.seqAudio1),   Entry(t.seqRender),  Entry(t.time),
            Entry(t.window), Entry(t.appSettings), Entry(t.audio),      Entry(t.utility),
            Entry(t.ppix2),  Entry(t.string),      Entry(t.appInfo),    Entry(t.seqAudio2),
            Entry(t.seqInfo)};
    }();
    return entries;
}

const char* SuiteName(int id) {
    // Called only by Trap, with an id taken from SuiteId.
    return Registry()[static_cast<std::size_t>(id)].name;
}

// The basic suite's acquire and release go straight to the running host, which decides what each
// name and version yields.
PrResult BasicAcquire(const char* name, int32 version, const void** suite) {
    return CurrentHost().AcquireSuite(name, version, suite);
}

PrResult BasicRelease(const char* name, int32 version) {
    return CurrentHost().ReleaseSuite(name, version);
}

} // namespace

std::span<const testhost::SuiteEntry> ServedSuites() {
    // Registry is a static array, so the span stays valid for the rest of the run.
    return Registry();
}

const void* FindSuiteTable(const char* name, int32 version) {
    // testhost::FindSuite matches the name and version against the registry entries.
    return testhost::FindSuite(ServedSuites(), name, version);
}

BasicSuite* HostBasicSuite() {
    // One static basic suite, so every call returns the same pointer.
    static BasicSuite basic{BasicAcquire, BasicRelease};
    return &basic;
}

} // namespace tvx::pprohost
