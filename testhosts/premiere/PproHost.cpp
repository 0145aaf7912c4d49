/*
 * Drives the loaded exporter through its selectors and answers its calls back into the host. Each
 * selector method fills a record with the exporter ID and the instance pointer the plug-in
 * returned at BeginInstance, then goes through Call, which hands that record to the plug-in's
 * entry point together with the shared standard parameters. Suite functions reach the live host
 * through Current, and every suite and memory block they hand out passes through the ledger, so
 * BalanceProblems can report what the plug-in still holds. Load must succeed before any selector
 * is sent, and BeginInstance must come before the per-instance selectors.
 */
#include "testhosts/premiere/PproHost.h"

#include "testhosts/premiere/PproServedSuites.h"

#include <cstring>
#include <utility>

namespace tvx::pprohost {

using namespace ppro;

namespace {

// The host the static suite functions answer for. The constructor points it at the newest host,
// and the destructor clears it only if it still points at that host, so destroying an older host
// leaves a newer one reachable.
PproHost* g_current = nullptr;

// Returned for a key this host does not answer, for a sequence without time code, and when the
// host's own allocation for an answer is refused.
constexpr PrResult kNoSuchInfo = -1004; // ours: the host has no such fact

// Handed to the plug-in as its basic-suite getter when noBasicSuite is set, so every attempt to
// get the basic suite yields null.
BasicSuite* NoBasicSuite() {
    return nullptr;
}

// Collapses the ledger's answer to two results: served becomes success and any other answer
// becomes a refusal.
PrResult AsResult(testhost::SuiteAnswer answer) {
    return answer == testhost::SuiteAnswer::Served ? kResultNone : kResultSuiteRefused;
}

// Builds the versioned form a refusal can name; for example, name X at version 2 gives X@2.
std::string SuiteKey(const char* name, int32 version) {
    return std::string(name) + "@" + std::to_string(version);
}

} // namespace

PproHost::PproHost(HostOptions options) : options_(std::move(options)) {
    g_current = this;
    stdParms_.interfaceVersion = 1;
    stdParms_.GetBasicSuite = options_.noBasicSuite ? NoBasicSuite : HostBasicSuite;
}

PproHost::~PproHost() {
    plugin_.Close();
    if (g_current == this) {
        g_current = nullptr;
    }
}

PproHost* PproHost::Current() {
    return g_current;
}

bool PproHost::Load(std::string& error) {
    if (!plugin_.Load(options_.pluginPath, kExportEntryName, error)) {
        return false;
    }
    // entry_ is set only after a successful load, and every selector goes through it.
    entry_ = plugin_.Entry<ExportEntryFunc>();
    return true;
}

PrResult PproHost::Call(int32 selector, void* record) {
    // The getter is written again before every call, so whatever the plug-in left in the record it
    // received by pointer, the next call carries the host's choice again.
    stdParms_.GetBasicSuite = options_.noBasicSuite ? NoBasicSuite : HostBasicSuite;
    return entry_(selector, &stdParms_, record, nullptr);
}

PrResult PproHost::Startup(ExporterInfoRec& info) {
    return Call(kSelStartup, &info);
}

PrResult PproHost::Shutdown() {
    return Call(kSelShutdown, nullptr);
}

PrResult PproHost::BeginInstance() {
    // Clearing the record first keeps anything from an earlier instance away from the plug-in. The
    // plug-in writes its instance pointer into privateData, which is kept in instance_ and passed
    // in every later per-instance record.
    instanceRec_ = {};
    instanceRec_.exporterID = exporterID_;
    instanceRec_.fileType = FourCC('S', 'D', 'K', '_');
    const PrResult r = Call(kSelBeginInstance, &instanceRec_);
    instance_ = instanceRec_.privateData;
    return r;
}

PrResult PproHost::EndInstance() {
    // The kept pointer is written back in case the record has changed since BeginInstance.
    // Afterwards instance_ is null, so later selectors carry no instance.
    instanceRec_.privateData = instance_;
    const PrResult r = Call(kSelEndInstance, &instanceRec_);
    instance_ = nullptr;
    return r;
}

PrResult PproHost::GenerateDefaultParams() {
    GenerateDefaultParamRec rec{exporterID_, instance_};
    return Call(kSelGenerateDefaultParams, &rec);
}

PrResult PproHost::PostProcessParams() {
    PostProcessParamsRec rec{exporterID_, instance_};
    return Call(kSelPostProcessParams, &rec);
}

PrResult PproHost::ValidateParamChanged(const std::string& identifier) {
    ParamChangedRec rec{};
    rec.exporterID = exporterID_;
    rec.privateData = instance_;
    rec.multiGroupIndex = GroupIndex();
    // The record is zeroed and at most kTextChars - 1 characters are copied, so the identifier
    // always ends with a zero; a longer identifier is cut short.
    std::strncpy(rec.changedParamIdentifier, identifier.c_str(), kTextChars - 1);
    return Call(kSelValidateParamChanged, &rec);
}

PrResult PproHost::ParamButton(const std::string& identifier, bool audio) {
    ParamButtonRec rec{};
    rec.exporterID = exporterID_;
    rec.privateData = instance_;
    rec.multiGroupIndex = GroupIndex();
    rec.exportAudio = audio ? 1 : 0;
    std::strncpy(rec.buttonParamIdentifier, identifier.c_str(), kTextChars - 1);
    return Call(kSelParamButton, &rec);
}

PrResult PproHost::QueryFileExtension(std::u16string& extension) {
    QueryFileExtensionRec rec{};
    rec.exporterID = exporterID_;
    rec.privateData = instance_;
    const PrResult r = Call(kSelQueryFileExtension, &rec);
    // The record starts zeroed, so if the plug-in writes nothing the extension comes back empty;
    // otherwise it is read up to the first zero character.
    extension.assign(rec.outFileExtension,
                     std::char_traits<char16_t>::length(rec.outFileExtension));
    return r;
}

std::vector<std::string> PproHost::BalanceProblems() const {
    // Blocks and suites still held come first, then the misuse the ledger noted.
    std::vector<std::string> out = ledger_.Outstanding();
    out.insert(out.end(), ledger_.Problems().begin(), ledger_.Problems().end());
    return out;
}

PrResult PproHost::AcquireSuite(const char* name, int32 version, const void** suite) {
    // A suite is refused if the options name it bare, which covers every version, or as
    // name@version, which covers that version only.
    const auto refused = [this](const char* n, int32 v) {
        return options_.refusedSuites.count(n) != 0 ||
               options_.refusedSuites.count(SuiteKey(n, v)) != 0;
    };
    return AsResult(testhost::AcquireSuite(ServedSuites(), ledger_, name, version, suite, refused));
}

PrResult PproHost::ReleaseSuite(const char* name, int32 version) {
    return AsResult(testhost::ReleaseSuite(ledger_, name, version));
}

void* PproHost::Allocate(uint64 size, bool cleared) {
    // Every request is counted, including the host's own allocations in SourceInfo. With
    // failAllocationAt 3, the third request of the run returns null without reaching the ledger;
    // later requests succeed again because the count keeps rising past it.
    ++allocationRequests_;
    if (options_.failAllocationAt != 0 && allocationRequests_ == options_.failAllocationAt) {
        return nullptr;
    }
    return ledger_.Allocate(size, cleared);
}

void PproHost::Free(void* block) {
    ledger_.Free(block);
}

PrTime PproHost::FrameDuration() const {
    const SourceFacts& s = options_.source;
    // A zero or negative rate, which --fps 0 can give, answers a duration of 0 instead of dividing
    // by zero.
    if (s.fpsNum <= 0 || s.fpsDen <= 0) {
        return 0;
    }
    // The division comes first, in integers. At the default time base, 24/1 gives 254016000000 /
    // 24 * 1 = 10584000000 ticks, and 30000/1001 gives 8467200 * 1001 = 8475667200.
    return options_.ticksPerSecond / s.fpsNum * s.fpsDen;
}

PrResult PproHost::SourceInfo(int32 key, ExportInfoAnswer& out) {
    const SourceFacts& s = options_.source;
    auto setInt = [&out](int32 v) {
        out.type = kExportInfoTypeInt32;
        out.value.intValue = v;
        return kResultNone;
    };
    switch (key) {
    case kExportInfoVideoWidth:
        return setInt(s.width);
    case kExportInfoVideoHeight:
        return setInt(s.height);
    case kExportInfoVideoFrameRate:
        out.type = kExportInfoTypeTime;
        out.value.timeValue = FrameDuration();
        return kResultNone;
    case kExportInfoVideoFieldType:
        return setInt(s.fieldType);
    case kExportInfoPixelAspectNumerator:
        return setInt(s.pixelAspectNum);
    case kExportInfoPixelAspectDenominator:
        return setInt(s.pixelAspectDen);
    case kExportInfoAudioChannelsType:
        return setInt(s.channelType);
    case kExportInfoAudioSampleRate:
        out.type = kExportInfoTypeFloat64;
        out.value.floatValue = s.sampleRate;
        return kResultNone;
    case kExportInfoSourceChannelCount:
        return setInt(s.channelCount);
    case kExportInfoSequenceStartTimecode: {
        if (!s.hasTimecode) {
            return kNoSuchInfo;
        }
        // Memory answers are made through Allocate, so they count toward failAllocationAt and the
        // ledger keeps them like any block the plug-in asked for. A refused allocation is reported
        // as a missing fact.
        auto* tc = static_cast<ExportInfoTimecode*>(Allocate(sizeof(ExportInfoTimecode), true));
        if (tc == nullptr) {
            return kNoSuchInfo;
        }
        tc->numerator = s.timecodeNum;
        tc->denominator = s.timecodeDen;
        tc->dropFrame = s.dropFrame ? 1 : 0;
        out.type = kExportInfoTypeMemory;
        out.value.memValue = tc;
        return kResultNone;
    }
    case kExportInfoPixelFormats: {
        // One block holds the header followed by every value of the first list and then the
        // second. With two first formats and one second, the block is the header plus 12 bytes,
        // with firstCount 2 and secondCount 1.
        const std::size_t count = s.pixelFormatsFirst.size() + s.pixelFormatsSecond.size();
        const std::size_t bytes = sizeof(ExportInfoPixelFormats) + count * sizeof(uint32);
        auto* list = static_cast<ExportInfoPixelFormats*>(Allocate(bytes, true));
        if (list == nullptr) {
            return kNoSuchInfo;
        }
        list->firstCount = static_cast<uint32>(s.pixelFormatsFirst.size());
        list->secondCount = static_cast<uint32>(s.pixelFormatsSecond.size());
        uint32* values = PixelFormatValues(list);
        for (uint32 v : s.pixelFormatsFirst) {
            *values++ = v;
        }
        for (uint32 v : s.pixelFormatsSecond) {
            *values++ = v;
        }
        out.type = kExportInfoTypeMemory;
        out.value.memValue = list;
        return kResultNone;
    }
    default:
        return kNoSuchInfo;
    }
}

void PproHost::RecordEvent(std::string text) {
    // Events are kept in the order they were recorded, and Events hands them back in that order.
    events_.push_back(std::move(text));
}

} // namespace tvx::pprohost
