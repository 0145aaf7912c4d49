/*
 * Drives a loaded plug-in through its entry point, its output-module callbacks and its command and
 * menu hooks, and checks its behaviour at each call. Load resolves the entry point, and CallEntry
 * runs it; the entry point fills registration_ with modules and hooks. Output-module records built
 * by project_ carry a registration index, and Call uses that index to find the callback table and
 * the basic data to pass in. Each output-module callback goes through Call, and the entry point
 * and the hooks use Enter and Leave directly. Outputs sit in GuardedRecord wrappers, and suite use
 * and handles are tallied so BalanceProblems can report what stayed unbalanced.
 */
#include "testhosts/aftereffects/AeHost.h"

#include "core/util/TextConversion.h"
#include "testhosts/aftereffects/GuardedRecord.h"

#include <cstdio>
#include <utility>

namespace tvx::aehost {

namespace {

// The most recently constructed host, returned by Current; the destructor clears it only when it
// still points at the host being destroyed.
AeHost* g_current = nullptr;

constexpr ae::Err kNoSuchModule = -1010; // ours: the output module has no registered callbacks

// Only a Served answer maps to success; every other answer becomes kErrSuiteRefused.
ae::Err AsErr(testhost::SuiteAnswer answer) {
    return answer == testhost::SuiteAnswer::Served ? ae::kErrNone : ae::kErrSuiteRefused;
}

} // namespace

AeHost::AeHost(AeHostOptions options) : options_(std::move(options)) {
    // A later host replaces an earlier one here, so only the newest instance is reachable through
    // Current.
    g_current = this;
}

AeHost::~AeHost() {
    // The plug-in is closed before the global is cleared, so Current still finds this host while
    // the plug-in unloads.
    plugin_.Close();
    // Guards against a newer host having taken over the global, which must not be cleared out from
    // under it.
    if (g_current == this) {
        g_current = nullptr;
    }
}

AeHost* AeHost::Current() {
    return g_current;
}

// On failure error holds the reason from the plug-in loader and entry_ is left untouched, so
// CallEntry must only follow a successful Load.
bool AeHost::Load(std::string& error) {
    if (!plugin_.Load(options_.pluginPath, ae::kEntryPointName, error)) {
        return false;
    }
    entry_ = plugin_.Entry<ae::EntryPointFunc>();
    return true;
}

ae::Err AeHost::CallEntry() {
    // The entry point is traced like any callback but passes true for the guards, since it is
    // given no guarded output record.
    Enter("EntryPointFunc");
    void* refcon = nullptr;
    registration_.entryResult = entry_(HostBasicSuite(), options_.majorVersion,
                                       options_.minorVersion, kEntryPluginId, &refcon);
    Leave("EntryPointFunc", true);
    return registration_.entryResult;
}

// Returns the index of the first module whose name matches, or -1 when none does; this index is
// what output-module records store as their registration.
int AeHost::FindModule(const std::string& name) const {
    for (std::size_t i = 0; i < registration_.modules.size(); ++i) {
        if (registration_.modules[i].aegpName == name) {
            return int(i);
        }
    }
    return -1;
}

ae::OutputModuleRec& AeHost::AddOutputModule(ae::RQItemRec& item, int module) {
    // An index out of range, such as the -1 from FindModule, still creates the module but with an
    // empty name, and the invalid index is passed on unchanged.
    const std::string name = module >= 0 && std::size_t(module) < registration_.modules.size()
                                 ? std::string(registration_.modules[std::size_t(module)].info.name)
                                 : std::string();
    return project_.AddModule(item, module, name);
}

// With a valid registration the plug-in id and refcon are the module's own; otherwise they fall
// back to 0 and null, so the basic data can always be built.
ae::BasicData AeHost::BasicFor(const ae::OutputModuleRec& om) const {
    const ModuleRegistration* reg = nullptr;
    if (om.spec.registration >= 0 &&
        std::size_t(om.spec.registration) < registration_.modules.size()) {
        reg = &registration_.modules[std::size_t(om.spec.registration)];
    }
    return ae::BasicData{HostBasicSuite(), reg ? reg->pluginId : 0, 0, reg ? reg->refcon : nullptr};
}

// A null result here is what makes Call return kNoSuchModule before any trace entry is written.
const ae::FunctionBlock* AeHost::CallbacksOf(const ae::OutputModuleRec& om) const {
    if (om.spec.registration < 0 ||
        std::size_t(om.spec.registration) >= registration_.modules.size()) {
        return nullptr;
    }
    return &registration_.modules[std::size_t(om.spec.registration)].callbacks;
}

void AeHost::Enter(const char* callback) {
    if (options_.trace) {
        trace_.push_back(std::string("> ") + callback);
    }
}

void AeHost::Leave(const char* callback, bool guardsIntact) {
    // A GuardedRecord whose guard bytes changed during the callback is reported under the
    // callback's name.
    if (!guardsIntact) {
        handles_.AddProblem(std::string(callback) + " wrote past a record the host gave it");
    }
    // The handle table's guards are checked after every callback, so a heap overrun is pinned to
    // the callback that just returned.
    handles_.CheckGuards();
    if (options_.trace) {
        trace_.push_back(std::string("< ") + callback);
    }
}

// Each output-module wrapper supplies a body that fills its outputs and sets intact to false when
// a guarded record was damaged; bodies that pass nothing guarded leave it at true.
template <class F> ae::Err AeHost::Call(ae::OutputModuleRec& om, const char* name, F&& body) {
    const ae::FunctionBlock* callbacks = CallbacksOf(om);
    if (callbacks == nullptr) {
        return kNoSuchModule;
    }
    const ae::BasicData basic = BasicFor(om);
    Enter(name);
    bool intact = true;
    const ae::Err result = body(*callbacks, basic, intact);
    // Field ranges registered by a body are valid only while that callback runs, so they are
    // dropped before Leave and before the next call.
    fields_.clear();
    Leave(name, intact);
    return result;
}

// Used inside the lambdas: a missing slot returns kNoSuchModule from the body, so Call still
// traces the enter and leave and still checks the guards.
#define TVX_REQUIRE_SLOT(slot)                                                                     \
    if (callbacks.slot == nullptr) {                                                               \
        return kNoSuchModule;                                                                      \
    }

ae::Err AeHost::InitOutputSpec(ae::OutputModuleRec& om, bool* userInteracted) {
    return Call(om, "InitOutputSpec",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(InitOutputSpec);
                    GuardedRecord<ae::uint8> interacted(0);
                    // The flag starts at 0, so a plug-in that never writes it reports no
                    // interaction; a null userInteracted just discards it.
                    const ae::Err r = callbacks.InitOutputSpec(&basic, &om.spec, interacted.Get());
                    intact = interacted.Intact();
                    if (userInteracted != nullptr) {
                        *userInteracted = interacted.Value() != 0;
                    }
                    return r;
                });
}

ae::Err AeHost::GetFlatOutputOptions(ae::OutputModuleRec& om, ae::MemHandle& flat) {
    return Call(om, "GetFlatOutputOptions",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(GetFlatOutputOptions);
                    GuardedRecord<ae::MemHandle> out(nullptr);
                    const ae::Err r = callbacks.GetFlatOutputOptions(&basic, &om.spec, out.Get());
                    intact = out.Intact();
                    // The handle comes back even when the call fails, so the caller sees whatever
                    // the plug-in wrote, or null if it wrote nothing.
                    flat = out.Value();
                    return r;
                });
}

ae::Err AeHost::DisposeOutputOptions(ae::OutputModuleRec& om, ae::MemHandle options) {
    return Call(om, "DisposeOutputOptions",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(DisposeOutputOptions);
                    const ae::Err r = callbacks.DisposeOutputOptions(&basic, options);
                    // The spec forgets its options only when it held this exact handle and the
                    // handle table no longer lists it as alive, so a handle the plug-in failed to
                    // free stays attached.
                    if (om.spec.options == options && !handles_.IsAlive(options)) {
                        om.spec.options = nullptr;
                    }
                    return r;
                });
}

ae::Err AeHost::GetOutputInfo(ae::OutputModuleRec& om, ae::Verbiage& verbiage) {
    return Call(om, "GetOutputInfo",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(GetOutputInfo);
                    GuardedRecord<ae::Verbiage> out;
                    ae::Verbiage* v = out.Get();
                    // Registers the three text buffers of the guarded record so FieldRoom can
                    // bound string copies into them while GetOutputInfo runs.
                    fields_ = {{v->name, sizeof v->name},
                               {v->type, sizeof v->type},
                               {v->subType, sizeof v->subType}};
                    const ae::Err r = callbacks.GetOutputInfo(&basic, &om.spec, v);
                    intact = out.Intact();
                    verbiage = out.Value();
                    // What the render queue shows as the module's info from now on.
                    if (r == ae::kErrNone) {
                        // strnlen stops at the array size, so a subType that fills the buffer with
                        // no terminator is taken at full length without reading past it.
                        om.infoText.assign(verbiage.subType,
                                           strnlen(verbiage.subType, sizeof verbiage.subType));
                    }
                    return r;
                });
}

ae::Err AeHost::GetDepths(ae::OutputModuleRec& om, ae::uint32& depths) {
    return Call(om, "GetDepths",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(GetDepths);
                    GuardedRecord<ae::uint32> out(0);
                    const ae::Err r = callbacks.GetDepths(&basic, &om.spec, out.Get());
                    intact = out.Intact();
                    depths = out.Value();
                    return r;
                });
}

ae::Err AeHost::UserOptionsDialog(ae::OutputModuleRec& om, bool* userInteracted) {
    return Call(om, "UserOptionsDialog",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(UserOptionsDialog);
                    GuardedRecord<ae::uint8> interacted(0);
                    const ae::Err r =
                        callbacks.UserOptionsDialog(&basic, &om.spec, nullptr, interacted.Get());
                    intact = interacted.Intact();
                    if (userInteracted != nullptr) {
                        *userInteracted = interacted.Value() != 0;
                    }
                    return r;
                });
}

ae::Err AeHost::OutputInfoChanged(ae::OutputModuleRec& om) {
    return Call(om, "OutputInfoChanged",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(OutputInfoChanged);
                    return callbacks.OutputInfoChanged(&basic, &om.spec);
                });
}

ae::Err AeHost::WriteLabels(ae::OutputModuleRec& om) {
    return Call(om, "WriteLabels",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(WriteLabels);
                    GuardedRecord<ae::int32> written(0);
                    const ae::Err r = callbacks.WriteLabels(&basic, &om.spec, written.Get());
                    intact = written.Intact();
                    return r;
                });
}

ae::Err AeHost::GetSizes(ae::OutputModuleRec& om) {
    return Call(om, "GetSizes",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(GetSizes);
                    // Both sizes are guarded but their values are discarded; only whether the
                    // plug-in wrote past them matters here.
                    GuardedRecord<ae::uint64> freeSpace(0), fileSize(0);
                    const ae::Err r =
                        callbacks.GetSizes(&basic, &om.spec, freeSpace.Get(), fileSize.Get());
                    intact = freeSpace.Intact() && fileSize.Intact();
                    return r;
                });
}

ae::Err AeHost::Flush(ae::OutputModuleRec& om) {
    return Call(om, "Flush",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(Flush);
                    return callbacks.Flush(&basic, &om.spec);
                });
}

ae::Err AeHost::Idle(ae::OutputModuleRec& om) {
    return Call(om, "Idle",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(Idle);
                    GuardedRecord<ae::int32> flags(0);
                    const ModuleRegistration& reg =
                        registration_.modules[std::size_t(om.spec.registration)];
                    const ae::Err r = callbacks.Idle(&basic, reg.info.signature, flags.Get());
                    intact = flags.Intact();
                    return r;
                });
}

ae::Err AeHost::GetOutputSuffix(ae::OutputModuleRec& om) {
    return Call(om, "GetOutputSuffix",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool& intact) {
                    TVX_REQUIRE_SLOT(GetOutputSuffix);
                    // Wrapping the array in a struct lets GuardedRecord put its guards around the
                    // whole suffix buffer and not a single character.
                    struct Suffix {
                        char16_t text[ae::kOutputSuffixChars];
                    };
                    GuardedRecord<Suffix> suffix;
                    const ae::Err r =
                        callbacks.GetOutputSuffix(&basic, &om.spec, suffix.Get()->text);
                    intact = suffix.Intact();
                    return r;
                });
}

ae::Err AeHost::SetUserData(ae::OutputModuleRec& om) {
    return Call(om, "SetUserData",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(SetUserData);
                    // Passes the type code with an empty payload: zero length and no data.
                    return callbacks.SetUserData(&basic, &om.spec, ae::FourCC('X', 'M', 'P', ' '),
                                                 0, nullptr);
                });
}

ae::Err AeHost::AddMarker(ae::OutputModuleRec& om) {
    return Call(om, "AddMarker",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(AddMarker);
                    return callbacks.AddMarker(&basic, &om.spec, 0, 0, nullptr);
                });
}

ae::Err AeHost::SetOutputFile(ae::OutputModuleRec& om) {
    return Call(om, "SetOutputFile",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(SetOutputFile);
                    // Every output path was checked as UTF-8 text when it came in.
                    const std::u16string path = Utf8ToUtf16(om.spec.facts.outputPath);
                    return callbacks.SetOutputFile(&basic, &om.spec, path.c_str());
                });
}

ae::Err AeHost::StartAdding(ae::OutputModuleRec& om) {
    return Call(om, "StartAdding",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(StartAdding);
                    return callbacks.StartAdding(&basic, &om.spec, 0);
                });
}

ae::Err AeHost::AddFrame(ae::OutputModuleRec& om, ae::int32 frameIndex, ae::int32 frameCount,
                         const ae::World& world) {
    return Call(om, "AddFrame",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(AddFrame);
                    return callbacks.AddFrame(&basic, &om.spec, frameIndex, frameCount, &world);
                });
}

ae::Err AeHost::AddSoundChunk(ae::OutputModuleRec& om, ae::Time start, ae::uint32 sampleCount,
                              const void* samples) {
    return Call(om, "AddSoundChunk",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(AddSoundChunk);
                    // start is the by-value parameter, so the plug-in receives the address of this
                    // call's own copy.
                    return callbacks.AddSoundChunk(&basic, &om.spec, &start, sampleCount, samples);
                });
}

ae::Err AeHost::EndAdding(ae::OutputModuleRec& om) {
    return Call(om, "EndAdding",
                [&](const ae::FunctionBlock& callbacks, const ae::BasicData& basic, bool&) {
                    TVX_REQUIRE_SLOT(EndAdding);
                    return callbacks.EndAdding(&basic, &om.spec, 0);
                });
}

#undef TVX_REQUIRE_SLOT

ae::Err AeHost::RunCommand(ae::int32 command, bool& handled) {
    // With no matching hooks the command counts as unhandled and the result is success.
    handled = false;
    ae::Err result = ae::kErrNone;
    for (const CommandHookRecord& hook : registration_.commandHooks) {
        // A hook registered for kAllCommands sees every command; any other hook sees only its own.
        if (hook.command != ae::kAllCommands && hook.command != command) {
            continue;
        }
        Enter("CommandHook");
        // In and out: a hook that leaves it alone leaves what the hooks before it said.
        GuardedRecord<ae::uint8> wasHandled(handled ? 1 : 0);
        result =
            hook.hook(nullptr, nullptr, command, hook.priority, handled ? 1 : 0, wasHandled.Get());
        Leave("CommandHook", wasHandled.Intact());
        handled = wasHandled.Value() != 0;
        // The first failing hook stops the loop, and its error is returned together with whatever
        // handled state it left.
        if (result != ae::kErrNone) {
            break;
        }
    }
    return result;
}

ae::Err AeHost::UpdateMenus() {
    ae::Err result = ae::kErrNone;
    for (const UpdateMenuHookRecord& hook : registration_.updateMenuHooks) {
        Enter("UpdateMenuHook");
        // Each hook is called with null arguments and stops the loop on its first error, as in
        // RunCommand.
        result = hook.hook(nullptr, nullptr, 0);
        Leave("UpdateMenuHook", true);
        if (result != ae::kErrNone) {
            break;
        }
    }
    return result;
}

std::vector<std::string> AeHost::BalanceProblems() const {
    // Order of the report: suites still acquired, then handles still alive, then problems logged
    // by the ledger, then problems logged by the handle table.
    std::vector<std::string> out = ledger_.Outstanding();
    const auto handles = handles_.Outstanding();
    out.insert(out.end(), handles.begin(), handles.end());
    out.insert(out.end(), ledger_.Problems().begin(), ledger_.Problems().end());
    out.insert(out.end(), handles_.Problems().begin(), handles_.Problems().end());
    return out;
}

ae::Err AeHost::AcquireSuite(const char* name, ae::int32 version, const void** suite) {
    // Lets the configured failures refuse a particular suite name and version, which
    // testhost::AcquireSuite then reports as a refusal.
    const auto refused = [this](const char* n, ae::int32 v) {
        return options_.failures.Refuses(n, v);
    };
    return AsErr(testhost::AcquireSuite(ServedSuites(), ledger_, name, version, suite, refused));
}

ae::Err AeHost::ReleaseSuite(const char* name, ae::int32 version) {
    return AsErr(testhost::ReleaseSuite(ledger_, name, version));
}

std::optional<ae::Err> AeHost::OnCall(const char* function) {
    if (options_.trace) {
        // Suite function names are traced bare, unlike the "> " and "< " markers around callbacks,
        // so the two kinds can be told apart in the trace.
        trace_.push_back(function);
    }
    // A value here is an error the configured failures want this function to return in place of
    // its normal result.
    return options_.failures.OnCall(function);
}

void AeHost::WriteConsole(const std::string& text) {
    std::fprintf(stderr, "tvx-ae-host: console: %s\n", text.c_str());
}

// Returns how many bytes remain from destination to the end of the registered field containing it,
// or nullopt if it lies in none; for a 32-byte field starting at p, destination p+10 gives 22.
std::optional<std::size_t> AeHost::FieldRoom(const char* destination) const {
    for (const Field& f : fields_) {
        if (destination >= f.start && destination < f.start + f.size) {
            return std::size_t(f.start + f.size - destination);
        }
    }
    return std::nullopt;
}

} // namespace tvx::aehost
