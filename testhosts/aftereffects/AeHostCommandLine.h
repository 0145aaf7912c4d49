#pragma once
// The command line of tvx-ae-host: which job (register or render), who the host is, how it
// misbehaves on purpose, and what the render looks like.

#include "testhosts/aftereffects/AeHost.h"
#include "testhosts/aftereffects/RenderJob.h"

#include <string>

namespace tvx::aehost {

enum class JobKind { Render, Register, Help, QueueAdd, QueueShow, Options, Menu };

// An output module of an item being added to the render queue: one of ours with its settings,
// or another plug-in's with the texts its host shows.
struct QueueModuleJob {
    bool ours = true;
    ModuleJob module;
    std::string format;
    std::string info;
};

struct CommandLineJob {
    JobKind kind = JobKind::Render;
    RenderJobOptions render;
    std::string queuePath;               // the render queue's file; empty: none
    int item = 0;                        // 1-based: options, render --queue
    int module = 0;                      // 1-based: options
    std::vector<std::string> renderArgs; // queue add: the render flags as given
    std::vector<QueueModuleJob> queueModules;
    std::string comment;      // queue add
    int copies = 1;           // queue add: the same item this many times
    std::string menuCommand;  // settings, describe or update
    std::string reenter;      // settings, describe, update or options:ITEM:MODULE
    bool afterRender = false; // options: the item is rendered first
};

// The render flags of a queued item (as `queue add` stored them) applied to `job`; false with a
// reason for one that is not a render flag or has a bad value.
bool ApplyRenderArgs(const std::vector<std::string>& args, RenderJobOptions& job,
                     std::string& error);

// Fills `host` and `job` from argv; false with a reason in `error` on a bad command line.
bool ParseCommandLine(int argc, char** argv, AeHostOptions& host, CommandLineJob& job,
                      std::string& error);

std::string UsageText();

} // namespace tvx::aehost
