#pragma once
// tvx-ppro-host plays Premiere Pro or Media Encoder for the exporter plug-in: it loads the
// plug-in, serves every suite the exporter acquires (positions it does not serve trap), keeps
// the parameter store, and accounts for every suite and memory block the plug-in holds.

#include "hostapi/premiere/ExporterRecords.h"
#include "hostapi/premiere/ExporterSuites.h"
#include "testhosts/common/HostLedger.h"
#include "testhosts/common/LoadedPlugin.h"
#include "testhosts/premiere/ExportHost.h"
#include "testhosts/premiere/ParamStore.h"
#include "testhosts/premiere/SequenceMarkers.h"

#include <set>
#include <string>
#include <vector>

namespace tvx::pprohost {

using testhost::HostLedger;

// A time base that divides every frame rate and sample rate the exporter lists exactly.
constexpr ppro::PrTime kDefaultTicksPerSecond = 254016000000;

struct SourceFacts {
    ppro::int32 width = 1920;
    ppro::int32 height = 1080;
    ppro::int64 fpsNum = 24; // frame rate as a fraction; frame duration = ticks * den / num
    ppro::int64 fpsDen = 1;
    ppro::int32 fieldType = 0;
    ppro::int32 pixelAspectNum = 1;
    ppro::int32 pixelAspectDen = 1;
    ppro::int32 channelType = 2; // the host's channel type of the sequence (a ChannelLayout)
    ppro::int32 channelCount = 2;
    double sampleRate = 48000.0;
    bool hasTimecode = false;
    ppro::int64 timecodeNum = 0; // start time code, counted in frames of the sequence (num/den)
    ppro::int64 timecodeDen = 1;
    bool dropFrame = false;
    std::vector<ppro::uint32> pixelFormatsFirst;
    std::vector<ppro::uint32> pixelFormatsSecond;
    // The sequence's VR answers: projection (1 equirectangular), stereo layout (0 mono, 1
    // top-bottom, 2 left-right) and captured views in degrees. A flat sequence answers 0.
    ppro::int32 vrProjection = 0;
    ppro::int32 vrStereoLayout = 0;
    ppro::int32 vrHorizontalView = 0;
    ppro::int32 vrVerticalView = 0;
};

// The host's own alpha settings of an export, which it applies to the frames it renders with
// alpha and answers to the exporter as the parameters ADBEVideoAlphaType, ADBEVideoAlphaMatteColor
// and ADBEVideoAlphaInvert.
struct HostAlphaSettings {
    ppro::int32 type = 0;        // 0 straight, otherwise premultiplied on the matte
    ppro::int32 matteColour = 0; // 0xRRGGBB
    ppro::int32 invert = 0;      // not 0: the alpha is inverted
};

struct HostOptions {
    std::string pluginPath;
    ppro::uint32 appCode = ppro::kAppPremierePro;
    ppro::uint32 version[3] = {27, 1, 0};
    bool versionAvailable = true; // the App Info suite answers the version query
    ppro::PrTime ticksPerSecond = kDefaultTicksPerSecond;
    SourceFacts source;
    std::vector<SequenceMarker> markers; // on the exported sequence, in the host's order
    // Suites the basic suite refuses: "Name" (any version) or "Name@version".
    std::set<std::string> refusedSuites;
    int failAllocationAt = 0;    // refuse the Nth memory request (1-based); 0: never
    bool noBasicSuite = false;   // the standard parameters carry no basic suite
    bool refuseArbStore = false; // every store of a button's data is refused
    ExportHostOptions exportOptions;
    HostAlphaSettings alpha;
};

class PproHost {
public:
    explicit PproHost(HostOptions options);
    ~PproHost();
    PproHost(const PproHost&) = delete;
    PproHost& operator=(const PproHost&) = delete;

    bool Load(std::string& error);

    // Selectors, as the host sends them. Each answers the plug-in's result.
    ppro::PrResult Call(ppro::int32 selector, void* record);
    ppro::PrResult Startup(ppro::ExporterInfoRec& info);
    ppro::PrResult Shutdown();
    ppro::PrResult BeginInstance();
    ppro::PrResult EndInstance();
    ppro::PrResult GenerateDefaultParams();
    ppro::PrResult PostProcessParams();
    ppro::PrResult ValidateParamChanged(const std::string& identifier);
    ppro::PrResult ParamButton(const std::string& identifier, bool audio);
    ppro::PrResult QueryFileExtension(std::u16string& extension);

    void* Instance() const { return instance_; }
    ppro::uint32 ExporterID() const { return exporterID_; }
    ppro::int32 GroupIndex() const { return 0; }

    ParamStore& Params() { return params_; }
    HostLedger& Ledger() { return ledger_; }
    HostOptions& Options() { return options_; }
    const std::vector<std::string>& Events() const { return events_; }
    ExportHostState& ExportState() { return exportState_; }

    // Everything still held and every misuse seen; empty when the plug-in left nothing behind.
    std::vector<std::string> BalanceProblems() const;

    // Serving the suites (called by the suite functions of the current host).
    static PproHost* Current();
    ppro::PrResult AcquireSuite(const char* name, ppro::int32 version, const void** suite);
    ppro::PrResult ReleaseSuite(const char* name, ppro::int32 version);
    void* Allocate(ppro::uint64 size, bool cleared);
    void Free(void* block);
    ppro::PrResult SourceInfo(ppro::int32 key, ppro::ExportInfoAnswer& out);
    ppro::PrTime FrameDuration() const;
    void RecordEvent(std::string text);

private:
    HostOptions options_;
    testhost::LoadedPlugin plugin_;
    ppro::ExportEntryFunc entry_ = nullptr;
    ppro::StdParms stdParms_{};
    ppro::InstanceRec instanceRec_{};
    void* instance_ = nullptr;
    ppro::uint32 exporterID_ = 1;
    ParamStore params_;
    HostLedger ledger_;
    std::vector<std::string> events_;
    int allocationRequests_ = 0;
    ExportHostState exportState_;
};

} // namespace tvx::pprohost
