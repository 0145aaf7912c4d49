/*
 * Runs the test host's jobs on a saved render-queue file: adding an item, showing the file,
 * rendering an item, opening a module's options dialog and choosing a menu command. A job loads
 * the file, calls the plug-in's entry, rebuilds the project through OpenQueue (or directly, when
 * adding), closes the modules it opened, and most end in Finish, which turns the host's balance
 * problems and the outcome into the exit status. Options travel between runs as the bytes Flatten
 * reads back from the plug-in. ReenterFromMainLoop lets a second plug-in call arrive from GLib's
 * main loop while a dialog runs.
 */
#include "testhosts/aftereffects/QueueJobs.h"

#include "testhosts/aftereffects/RenderQueueFile.h"

#include <algorithm>
#include <functional>
#include <glib.h>
#include <wx/base64.h>

namespace tvx::aehost {

namespace {

// Matched by exact text against the menu items the plug-in registered; see FindMenuItem.
constexpr const char* kSettingsItem = "Tessavox Settings";
constexpr const char* kDescribeItem = "Describe Codecs in RQ Comments";
// The reentry comes from the host's own events, a moment after the dialog has started.
constexpr guint kReenterDelayMs = 300;

// The module index given to BuildOptionsBytes: "mp4" gives 3, any other container gives 2.
int ModuleIndexOf(const std::string& container) {
    return container == "mp4" ? 3 : 2;
}

// The entry, as After Effects calls it at startup; false (said on standard error) when it failed.
bool StartHost(AeHost& host) {
    // Any nonzero answer counts as failure; callers then return 1 without going through Finish.
    if (const ae::Err r = host.CallEntry()) {
        std::fprintf(stderr, "tvx-ae-host: the entry answered %d\n", int(r));
        return false;
    }
    return true;
}

// The exit status of a job: 3 when the books do not balance, 1 when something failed.
int Finish(AeHost& host, bool succeeded) {
    const auto problems = host.BalanceProblems();
    for (const auto& p : problems) {
        std::fprintf(stderr, "tvx-ae-host: unbalanced: %s\n", p.c_str());
    }
    // Balance problems outrank the outcome: with one problem the status is 3 even when every
    // callback succeeded; with none it is 0 on success and 1 otherwise.
    return !problems.empty() ? 3 : succeeded ? 0 : 1;
}

// The flattened options of one of our modules, as After Effects saves them with the project.
bool Flatten(AeHost& host, ae::OutputModuleRec& om, std::vector<std::uint8_t>& bytes,
             RenderOutcome& outcome) {
    ae::MemHandle flat = nullptr;
    if (const ae::Err r = host.GetFlatOutputOptions(om, flat)) {
        outcome.Fail("GetFlatOutputOptions answered " + std::to_string(r));
        return false;
    }
    // A zero answer with a null or unknown handle is a failure too, so the bytes are read only
    // from a live handle.
    if (flat == nullptr || !host.Handles().IsAlive(flat)) {
        outcome.Fail("GetFlatOutputOptions handed back no options");
        return false;
    }
    // The bytes are copied first, then the handle is freed, so the flattened options do not remain
    // in the handle table.
    bytes = host.Handles().Bytes(flat);
    host.Handles().Free(flat);
    return true;
}

// The render queue of the file, opened in the host's project as After Effects opens a project:
// every Tessavox module gets its stored options (InitOutputSpec) and is asked for its
// description (GetOutputInfo); another plug-in's module shows the texts it was queued with.
class OpenQueue {
public:
    OpenQueue(AeHost& host, RenderQueueFile& queue) : host_(host), queue_(queue) {}

    // Items are rebuilt in file order, so project item i is queue_.items[i - 1], and each item's
    // stored render arguments are applied onto default RenderJobOptions. The first failure stops
    // the loop; modules opened before it are still in opened_ for Close.
    bool Open(RenderOutcome& outcome) {
        for (const QueuedItem& queued : queue_.items) {
            RenderJobOptions job;
            std::string error;
            if (!ApplyRenderArgs(queued.renderArgs, job, error)) {
                outcome.Fail(error);
                return false;
            }
            ae::CompRec* comp = SetUpComp(host_.Project(), job, error);
            if (comp == nullptr) {
                outcome.Fail(error);
                return false;
            }
            ae::RQItemRec& item = host_.Project().AddItem(*comp);
            item.comment = queued.comment;
            jobs_.push_back(job);
            modules_.emplace_back();
            for (const QueuedModule& m : queued.modules) {
                // Another plug-in's module is only recorded, with registration -1 and its stored
                // info text; the null pushed for it keeps positions in modules_ matching
                // queued.modules, which Save relies on when it pairs them.
                if (!m.ours) {
                    host_.Project().AddModule(item, -1, m.format).infoText = m.info;
                    modules_.back().push_back(nullptr);
                    continue;
                }
                ModuleJob module;
                module.container = m.container;
                module.outputPath = m.outputPath;
                ae::OutputModuleRec* om =
                    OpenOurModule(host_, item, job, module, m.options, nullptr, outcome);
                if (om == nullptr) {
                    return false;
                }
                modules_.back().push_back(om);
                opened_.push_back(om);
            }
        }
        return true;
    }

    // Item numbers are 1-based: with 2 items, 1 and 2 pass, 0 and 3 do not.
    bool HasItem(int item) const { return item >= 1 && std::size_t(item) <= jobs_.size(); }
    const RenderJobOptions& Job(int item) const { return jobs_[std::size_t(item - 1)]; }
    // Our module at that place (both 1-based); null for another plug-in's or none.
    ae::OutputModuleRec* Module(int item, int module) const {
        if (!HasItem(item) || module < 1 ||
            std::size_t(module) > modules_[std::size_t(item - 1)].size()) {
            return nullptr;
        }
        return modules_[std::size_t(item - 1)][std::size_t(module - 1)];
    }
    // The item must already have passed HasItem; its index is not checked here.
    std::vector<ae::OutputModuleRec*> OurModules(int item) const {
        std::vector<ae::OutputModuleRec*> ours;
        for (ae::OutputModuleRec* om : modules_[std::size_t(item - 1)]) {
            if (om != nullptr) {
                ours.push_back(om);
            }
        }
        return ours;
    }

    // The project is saved: comments as they are now, our options as the module flattens them.
    bool Save(const std::string& path, RenderOutcome& outcome) {
        // Only items present in both the file and the project are written back. Comments are taken
        // from the project as they are now, so a comment the plug-in changed is saved; a failed
        // Flatten stops before anything is written to the file.
        auto& items = host_.Project().items;
        for (std::size_t i = 0; i < queue_.items.size() && i < items.size(); ++i) {
            QueuedItem& queued = queue_.items[i];
            queued.comment = items[i]->comment;
            for (std::size_t m = 0; m < queued.modules.size(); ++m) {
                ae::OutputModuleRec* om = modules_[i][m];
                if (om != nullptr && !Flatten(host_, *om, queued.modules[m].options, outcome)) {
                    return false;
                }
            }
        }
        std::string error;
        if (!SaveRenderQueue(path, queue_, error)) {
            outcome.Fail(error);
            return false;
        }
        return true;
    }

    // Closes only our modules, as collected in opened_ across all items.
    void Close(RenderOutcome& outcome) { CloseModules(host_, opened_, outcome); }

private:
    AeHost& host_;
    RenderQueueFile& queue_;
    std::vector<RenderJobOptions> jobs_;
    std::vector<std::vector<ae::OutputModuleRec*>> modules_; // per item, null for others'
    std::vector<ae::OutputModuleRec*> opened_;
};

const MenuItemRecord* FindMenuItem(const AeHost& host, const std::string& text) {
    for (const MenuItemRecord& item : host.Registration().menuItems) {
        if (item.text == text) {
            return &item;
        }
    }
    return nullptr;
}

void PrintMenuStates(const AeHost& host, const std::string& prefix, std::FILE* out) {
    const auto& enabled = host.Registration().commandEnabled;
    for (const MenuItemRecord& item : host.Registration().menuItems) {
        // A command the plug-in never set in commandEnabled prints as "untouched", kept apart from
        // one it disabled.
        const auto state = enabled.find(item.command);
        std::fprintf(out, "%smenu item \"%s\": %s\n", prefix.c_str(), item.text.c_str(),
                     state == enabled.end() ? "untouched"
                     : state->second        ? "enabled"
                                            : "disabled");
    }
}

// A menu command as the user chooses it; its answer printed as "<label> answered R, handled H".
ae::Err ChooseMenuItem(AeHost& host, const char* text, const std::string& label, std::FILE* out) {
    const MenuItemRecord* item = FindMenuItem(host, text);
    if (item == nullptr) {
        std::fprintf(out, "%s: the plug-in added no menu item \"%s\"\n", label.c_str(), text);
        // Printed and answered as kErrGeneric, so callers count a missing item like any failed
        // plug-in answer.
        return ae::kErrGeneric;
    }
    bool handled = false;
    const ae::Err r = host.RunCommand(item->command, handled);
    std::fprintf(out, "%s answered %d, handled %d\n", label.c_str(), int(r), handled ? 1 : 0);
    return r;
}

ae::Err UpdateMenus(AeHost& host, const std::string& label, std::FILE* out) {
    const ae::Err r = host.UpdateMenus();
    std::fprintf(out, "%s answered %d\n", label.c_str(), int(r));
    PrintMenuStates(host, label + ": ", out);
    return r;
}

ae::Err OpenOptions(AeHost& host, ae::OutputModuleRec& om, const std::string& label,
                    std::FILE* out) {
    bool interacted = false;
    const ae::Err r = host.UserOptionsDialog(om, &interacted);
    std::fprintf(out, "%s answered %d, user interacted %d\n", label.c_str(), int(r),
                 interacted ? 1 : 0);
    return r;
}

// What After Effects does from its own events while one of the plug-in's dialogs runs: the
// dialog's modal loop runs the application's main loop (GLib's default context), and with it
// the host's timers. Armed before the dialog, it runs at most once.
class ReenterFromMainLoop {
public:
    // Arming starts the 300 ms timer at once; the GLib source holds this, which is why copying is
    // deleted and the destructor disarms before the object goes away.
    ReenterFromMainLoop(std::string action, std::function<ae::Err()> call, std::FILE* out)
        : action_(std::move(action)), call_(std::move(call)), out_(out) {
        source_ = g_timeout_add(kReenterDelayMs, &ReenterFromMainLoop::Fire, this);
    }
    ~ReenterFromMainLoop() { Disarm(); }
    ReenterFromMainLoop(const ReenterFromMainLoop&) = delete;
    ReenterFromMainLoop& operator=(const ReenterFromMainLoop&) = delete;

    // Once the dialog's caller is back: a reentry that has not run by then never runs.
    void Disarm() {
        // Nothing to remove once Fire has run or after an earlier Disarm; only a still-pending
        // timer is removed, and that is reported.
        if (ran_ || source_ == 0) {
            return;
        }
        g_source_remove(source_);
        source_ = 0;
        std::fprintf(out_, "reenter %s never ran\n", action_.c_str());
        std::fflush(out_);
    }
    // A reentry that never ran counts as success; one that ran succeeds only when its call
    // answered kErrNone.
    bool Succeeded() const { return !ran_ || result_ == ae::kErrNone; }

private:
    static gboolean Fire(gpointer data) {
        auto* self = static_cast<ReenterFromMainLoop*>(data);
        // Marked as run before the call, so a Disarm reached while the call is still going sees
        // nothing to remove; returning G_SOURCE_REMOVE ends the source after this single run.
        self->ran_ = true;
        self->source_ = 0;
        self->result_ = self->call_();
        std::fflush(self->out_);
        return G_SOURCE_REMOVE;
    }

    std::string action_;
    std::function<ae::Err()> call_;
    std::FILE* out_;
    guint source_ = 0;
    bool ran_ = false;
    ae::Err result_ = ae::kErrNone;
};

// The reentry of --reenter, or none; false (said) for a module that is not one of ours.
bool ArmReentry(AeHost& host, const CommandLineJob& job, const OpenQueue* queue, std::FILE* out,
                std::unique_ptr<ReenterFromMainLoop>& armed) {
    const std::string& action = job.reenter;
    // No --reenter arms nothing and succeeds.
    if (action.empty()) {
        return true;
    }
    const std::string label = "reenter " + action;
    std::function<ae::Err()> call;
    if (action == "settings") {
        // Each call captures the label by value and the host by reference; in both callers the
        // host outlives the armed object.
        call = [&host, label, out] { return ChooseMenuItem(host, kSettingsItem, label, out); };
    } else if (action == "describe") {
        call = [&host, label, out] { return ChooseMenuItem(host, kDescribeItem, label, out); };
    } else if (action == "update") {
        call = [&host, label, out] { return UpdateMenus(host, label, out); };
    } else {
        // The characters from index 8 up to the next colon are read by std::stoi as the item, and
        // the rest as the module: eight characters followed by "2:1" give item 2, module 1.
        const auto colon = action.find(':', 8);
        const int item = std::stoi(action.substr(8, colon - 8));
        const int module = std::stoi(action.substr(colon + 1));
        // Without a queue there is no module to find, which takes the same failing path as a bad
        // position.
        ae::OutputModuleRec* om = queue != nullptr ? queue->Module(item, module) : nullptr;
        if (om == nullptr) {
            std::fprintf(stderr, "tvx-ae-host: --reenter %s: no Tessavox output module there\n",
                         action.c_str());
            return false;
        }
        call = [&host, om, label, out] { return OpenOptions(host, *om, label, out); };
    }
    armed = std::make_unique<ReenterFromMainLoop>(action, std::move(call), out);
    return true;
}

// Used only by RunQueueShow, to print stored options as text.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    return wxBase64Encode(bytes.data(), bytes.size()).ToStdString();
}

bool LoadQueue(const CommandLineJob& job, RenderQueueFile& queue) {
    std::string error;
    if (!LoadRenderQueue(job.queuePath, queue, error)) {
        std::fprintf(stderr, "tvx-ae-host: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

// Returns 1 when the file cannot be loaded or the entry fails, 2 when the comp or a module's
// option bytes cannot be built, and otherwise Finish's status. Each of our modules is opened with
// options built from the command line, flattened at once, and closed with the rest. The item is
// appended job.copies times and the file saved only while every callback has succeeded; with
// copies 0 the file is saved with no item added.
int RunQueueAdd(AeHost& host, const CommandLineJob& job, std::FILE* out) {
    RenderQueueFile queue;
    if (!LoadQueue(job, queue) || !StartHost(host)) {
        return 1;
    }
    RenderOutcome outcome;
    std::string error;
    ae::CompRec* comp = SetUpComp(host.Project(), job.render, error);
    if (comp == nullptr) {
        std::fprintf(stderr, "tvx-ae-host: %s\n", error.c_str());
        return 2;
    }
    // Ours are opened as After Effects opens an output module with settings the user chose, and
    // kept as the module flattens them when the project is saved.
    ae::RQItemRec& item = host.Project().AddItem(*comp);
    QueuedItem queued;
    queued.renderArgs = job.renderArgs;
    queued.comment = job.comment;
    std::vector<ae::OutputModuleRec*> opened;
    for (const QueueModuleJob& m : job.queueModules) {
        QueuedModule module;
        module.ours = m.ours;
        if (!m.ours) {
            module.format = m.format;
            module.info = m.info;
            queued.modules.push_back(module);
            continue;
        }
        module.container = m.module.container;
        module.outputPath = m.module.outputPath;
        std::vector<std::uint8_t> stored;
        // The modules opened so far are closed before returning 2, but this path skips Finish.
        if (!BuildOptionsBytes(m.module, ModuleIndexOf(m.module.container), stored, error)) {
            std::fprintf(stderr, "tvx-ae-host: %s\n", error.c_str());
            CloseModules(host, opened, outcome);
            return 2;
        }
        ae::OutputModuleRec* om =
            OpenOurModule(host, item, job.render, m.module, stored, out, outcome);
        if (om == nullptr) {
            // A failed open or flatten stops adding modules; what is already in queued stays, but
            // the file is saved only while the outcome still reports success.
            break;
        }
        opened.push_back(om);
        if (!Flatten(host, *om, module.options, outcome)) {
            break;
        }
        queued.modules.push_back(module);
    }
    CloseModules(host, opened, outcome);
    if (outcome.callbacksSucceeded) {
        for (int copy = 0; copy < job.copies; ++copy) {
            queue.items.push_back(queued);
        }
        if (!SaveRenderQueue(job.queuePath, queue, error)) {
            outcome.Fail(error);
        } else {
            std::fprintf(out, "render queue: %zu items\n", queue.items.size());
        }
    }
    return Finish(host, outcome.callbacksSucceeded);
}

// Needs no host or plug-in: the file is read and printed, and 1 is returned only when it cannot be
// loaded.
int RunQueueShow(const CommandLineJob& job, std::FILE* out) {
    RenderQueueFile queue;
    if (!LoadQueue(job, queue)) {
        return 1;
    }
    std::fprintf(out, "render queue: %zu items\n", queue.items.size());
    for (std::size_t i = 0; i < queue.items.size(); ++i) {
        const QueuedItem& item = queue.items[i];
        std::fprintf(out, "item %zu\n", i + 1);
        std::string args;
        for (const std::string& arg : item.renderArgs) {
            args += " " + arg;
        }
        std::fprintf(out, "  render:%s\n", args.c_str());
        std::fprintf(out, "  comment: %s\n", item.comment.c_str());
        for (std::size_t m = 0; m < item.modules.size(); ++m) {
            const QueuedModule& module = item.modules[m];
            if (module.ours) {
                std::fprintf(out, "  output module %zu: Tessavox .%s, output %s\n", m + 1,
                             module.container.c_str(), module.outputPath.c_str());
                std::fprintf(out, "  record %zu: %s\n", m + 1, Base64(module.options).c_str());
            } else {
                std::fprintf(out, "  output module %zu: %s, info %s\n", m + 1,
                             module.format.c_str(), module.info.c_str());
            }
        }
    }
    return 0;
}

int RunQueueRender(AeHost& host, const CommandLineJob& job, std::FILE* out) {
    RenderQueueFile queue;
    if (!LoadQueue(job, queue) || !StartHost(host)) {
        return 1;
    }
    RenderOutcome outcome;
    OpenQueue project(host, queue);
    if (project.Open(outcome)) {
        if (!project.HasItem(job.item)) {
            outcome.Fail("the render queue has no item " + std::to_string(job.item));
        } else {
            // The item's render settings, then what this command line adds to them.
            RenderJobOptions render = project.Job(job.item);
            std::string error;
            if (!ApplyRenderArgs(job.renderArgs, render, error)) {
                outcome.Fail(error);
            } else {
                RenderModules(host, render, project.OurModules(job.item), out, outcome);
            }
        }
    }
    // Runs whether or not Open succeeded, closing whatever modules it opened.
    project.Close(outcome);
    return Finish(host, outcome.callbacksSucceeded);
}

// Order: open the queue, optionally render first (afterRender), arm any reentry, run the options
// dialog, disarm, ask for the new description, save the file, close. The dialog runs only for one
// of our modules and only while everything so far has succeeded.
int RunOptionsJob(AeHost& host, const CommandLineJob& job, std::FILE* out) {
    RenderQueueFile queue;
    if (!LoadQueue(job, queue) || !StartHost(host)) {
        return 1;
    }
    RenderOutcome outcome;
    OpenQueue project(host, queue);
    ae::OutputModuleRec* om = nullptr;
    if (project.Open(outcome)) {
        om = project.Module(job.item, job.module);
        if (om == nullptr) {
            outcome.Fail("output module " + std::to_string(job.module) + " of item " +
                         std::to_string(job.item) + " is not a Tessavox output module");
        } else if (job.afterRender) {
            RenderModules(host, project.Job(job.item), project.OurModules(job.item), out, outcome);
        }
    }
    if (om != nullptr && outcome.callbacksSucceeded) {
        std::unique_ptr<ReenterFromMainLoop> reentry;
        if (!ArmReentry(host, job, &project, out, reentry)) {
            outcome.Fail("--reenter names no Tessavox output module");
        } else {
            // A nonzero answer marks failure, but the job still asks for the description and
            // saves.
            if (OpenOptions(host, *om, "options", out) != ae::kErrNone) {
                outcome.callbacksSucceeded = false;
            }
            if (reentry) {
                reentry->Disarm();
                outcome.callbacksSucceeded = outcome.callbacksSucceeded && reentry->Succeeded();
            }
            // After Effects shows the module's new description in its queue.
            ae::Verbiage verbiage{};
            if (const ae::Err r = host.GetOutputInfo(*om, verbiage)) {
                outcome.Fail("GetOutputInfo answered " + std::to_string(r));
            } else {
                std::string info = om->infoText;
                // Newlines in the info text become spaces, so the description prints on one line.
                std::replace(info.begin(), info.end(), '\n', ' ');
                std::fprintf(out, "output module %d info: %s\n", job.module, info.c_str());
            }
            // The result is not checked here; its failures are recorded in outcome through Fail.
            project.Save(job.queuePath, outcome);
        }
    }
    project.Close(outcome);
    return Finish(host, outcome.callbacksSucceeded);
}

// The queue file is optional: with no path the project has no items, a module reentry finds
// nothing, and nothing is saved. "update" updates the menus, "settings" chooses the settings item,
// and any other command chooses the describe item.
int RunMenuJob(AeHost& host, const CommandLineJob& job, std::FILE* out) {
    RenderQueueFile queue;
    if ((!job.queuePath.empty() && !LoadQueue(job, queue)) || !StartHost(host)) {
        return 1;
    }
    RenderOutcome outcome;
    OpenQueue project(host, queue);
    if (project.Open(outcome)) {
        std::unique_ptr<ReenterFromMainLoop> reentry;
        if (!ArmReentry(host, job, &project, out, reentry)) {
            outcome.Fail("--reenter names no Tessavox output module");
        } else {
            ae::Err r = ae::kErrNone;
            if (job.menuCommand == "update") {
                r = UpdateMenus(host, "update", out);
            } else {
                r = ChooseMenuItem(host,
                                   job.menuCommand == "settings" ? kSettingsItem : kDescribeItem,
                                   job.menuCommand, out);
            }
            if (r != ae::kErrNone) {
                outcome.callbacksSucceeded = false;
            }
            if (reentry) {
                reentry->Disarm();
                outcome.callbacksSucceeded = outcome.callbacksSucceeded && reentry->Succeeded();
            }
            if (!job.queuePath.empty()) {
                project.Save(job.queuePath, outcome);
            }
        }
    }
    project.Close(outcome);
    return Finish(host, outcome.callbacksSucceeded);
}

} // namespace tvx::aehost
