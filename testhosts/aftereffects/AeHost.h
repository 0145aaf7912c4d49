#pragma once
// tvx-ae-host plays After Effects for the output module: it loads the plug-in, calls its entry
// and keeps what it registered, serves every suite the module acquires, holds the project with
// its render-queue items and output modules, and calls the module's callbacks as After Effects
// would. It accounts for every suite acquire and release and every memory handle, and puts guard
// bytes around every record of its own that the plug-in writes.

#include "hostapi/aftereffects/AeSuites.h"
#include "testhosts/aftereffects/FailurePlan.h"
#include "testhosts/aftereffects/MemHandles.h"
#include "testhosts/aftereffects/Project.h"
#include "testhosts/common/HostLedger.h"
#include "testhosts/common/LoadedPlugin.h"
#include "testhosts/common/SuiteRegistry.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tvx::aehost {

// The plug-in id the host gives the entry; the ids RegisterWithAEGP hands out follow it.
constexpr ae::int32 kEntryPluginId = 1;
// The first command id GetUniqueCommand hands out (ours).
constexpr ae::int32 kFirstCommand = 3001;

struct AeHostOptions {
    std::string pluginPath;
    ae::int32 majorVersion = 13;
    ae::int32 minorVersion = 28;
    bool renderEngine = false; // the headless render engine, not the application
    FailurePlan failures;
    bool trace = false; // keep every host call and callback, in order
};

struct ModuleRegistration {
    ae::int32 pluginId = 0;
    std::string aegpName; // the name given to RegisterWithAEGP
    void* refcon = nullptr;
    ae::ModuleInfo info{};
    ae::FunctionBlock callbacks{};
};

struct MenuItemRecord {
    ae::int32 command = 0;
    std::string text;
    ae::int32 menu = 0;
    ae::int32 afterItem = 0;
};

struct CommandHookRecord {
    ae::int32 pluginId = 0;
    ae::int32 priority = 0;
    ae::int32 command = 0;
    ae::CommandHook hook = nullptr;
};

struct UpdateMenuHookRecord {
    ae::int32 pluginId = 0;
    ae::UpdateMenuHook hook = nullptr;
};

struct RegistrationRecord {
    ae::Err entryResult = 0;
    std::vector<std::pair<std::string, ae::int32>> aegpNames; // RegisterWithAEGP, in order
    std::vector<ModuleRegistration> modules;
    std::vector<MenuItemRecord> menuItems;
    std::vector<CommandHookRecord> commandHooks;
    std::vector<UpdateMenuHookRecord> updateMenuHooks;
    std::vector<ae::int32> commandsGiven;
    std::vector<std::string> reports; // ReportInfo texts
    // What the command suite was last told of each menu command: enabled or not. A command
    // missing here was never touched.
    std::map<ae::int32, bool> commandEnabled;
};

class AeHost {
public:
    explicit AeHost(AeHostOptions options);
    ~AeHost();
    AeHost(const AeHost&) = delete;
    AeHost& operator=(const AeHost&) = delete;

    bool Load(std::string& error);
    ae::Err CallEntry();
    const RegistrationRecord& Registration() const { return registration_; }
    // The registered module of that name, or -1.
    int FindModule(const std::string& name) const;

    ProjectModel& Project() { return project_; }
    // An output module of a new render-queue item of `comp` using registered module `module`.
    ae::OutputModuleRec& AddOutputModule(ae::RQItemRec& item, int module);

    // The module's callbacks, as After Effects calls them.
    ae::Err InitOutputSpec(ae::OutputModuleRec& om, bool* userInteracted = nullptr);
    ae::Err GetFlatOutputOptions(ae::OutputModuleRec& om, ae::MemHandle& flat);
    ae::Err DisposeOutputOptions(ae::OutputModuleRec& om, ae::MemHandle options);
    ae::Err GetOutputInfo(ae::OutputModuleRec& om, ae::Verbiage& verbiage);
    ae::Err GetDepths(ae::OutputModuleRec& om, ae::uint32& depths);
    ae::Err UserOptionsDialog(ae::OutputModuleRec& om, bool* userInteracted = nullptr);
    ae::Err OutputInfoChanged(ae::OutputModuleRec& om);
    ae::Err WriteLabels(ae::OutputModuleRec& om);
    ae::Err GetSizes(ae::OutputModuleRec& om);
    ae::Err Flush(ae::OutputModuleRec& om);
    ae::Err Idle(ae::OutputModuleRec& om);
    ae::Err GetOutputSuffix(ae::OutputModuleRec& om);
    ae::Err SetUserData(ae::OutputModuleRec& om);
    ae::Err AddMarker(ae::OutputModuleRec& om);
    ae::Err SetOutputFile(ae::OutputModuleRec& om);
    ae::Err StartAdding(ae::OutputModuleRec& om);
    ae::Err AddFrame(ae::OutputModuleRec& om, ae::int32 frameIndex, ae::int32 frameCount,
                     const ae::World& world);
    ae::Err AddSoundChunk(ae::OutputModuleRec& om, ae::Time start, ae::uint32 sampleCount,
                          const void* samples);
    ae::Err EndAdding(ae::OutputModuleRec& om);
    // A menu command through every registered command hook; whether one handled it.
    ae::Err RunCommand(ae::int32 command, bool& handled);
    ae::Err UpdateMenus();

    HandleTable& Handles() { return handles_; }
    testhost::HostLedger& Ledger() { return ledger_; }
    AeHostOptions& Options() { return options_; }
    FailurePlan& Failures() { return options_.failures; }
    const std::vector<std::string>& Trace() const { return trace_; }
    // Everything still held and every misuse seen; empty when the plug-in left nothing behind.
    std::vector<std::string> BalanceProblems() const;

    // Serving the suites (called by the suite functions of the current host).
    static AeHost* Current();
    ae::Err AcquireSuite(const char* name, ae::int32 version, const void** suite);
    ae::Err ReleaseSuite(const char* name, ae::int32 version);
    // Counts a call; the code it must answer instead of doing its work, if the plan says so.
    std::optional<ae::Err> OnCall(const char* function);
    RegistrationRecord& MutableRegistration() { return registration_; }
    ae::int32 NextPluginId() { return nextPluginId_++; }
    ae::int32 NextCommand() { return nextCommand_++; }
    void WriteConsole(const std::string& text);
    // The bounds of the host field that contains `destination`, if it is one the current
    // callback was given to write into.
    std::optional<std::size_t> FieldRoom(const char* destination) const;
    void AddProblem(std::string text) { handles_.AddProblem(std::move(text)); }

private:
    struct Field {
        const char* start;
        std::size_t size;
    };
    ae::BasicData BasicFor(const ae::OutputModuleRec& om) const;
    const ae::FunctionBlock* CallbacksOf(const ae::OutputModuleRec& om) const;
    void Enter(const char* callback);
    void Leave(const char* callback, bool guardsIntact);
    template <class F> ae::Err Call(ae::OutputModuleRec& om, const char* name, F&& body);

    AeHostOptions options_;
    testhost::LoadedPlugin plugin_;
    ae::EntryPointFunc entry_ = nullptr;
    RegistrationRecord registration_;
    ProjectModel project_;
    HandleTable handles_;
    testhost::HostLedger ledger_;
    std::vector<std::string> trace_;
    std::vector<Field> fields_;
    ae::int32 nextPluginId_ = kEntryPluginId + 1;
    ae::int32 nextCommand_ = kFirstCommand;
};

// Every suite this host serves, by name and version.
std::span<const testhost::SuiteEntry> ServedSuites();
const ae::BasicSuite* HostBasicSuite();

} // namespace tvx::aehost
