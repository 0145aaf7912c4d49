#pragma once
// The After Effects project the test host plays: compositions, render-queue items, their output
// modules and each module's output spec, with the facts the host reports about them.

#include "hostapi/aftereffects/AeOutputModule.h"

#include <memory>
#include <string>
#include <vector>

// What an output spec reports.
struct OutSpecFacts {
    std::string outputPath; // UTF-8, as the user typed it
    ae::Time duration{0, 1};
    ae::int32 width = 320;
    ae::int32 height = 180;
    ae::int32 depth = 24; // bits per pixel: 24, 32, 48, 64
    ae::Fixed fps = 24 * ae::kFixedOne;
    ae::AlphaLabel alpha{};
    ae::InterlaceLabel interlace{ae::kFieldsProgressive, ae::kFieldOrderUpperFirst};
    ae::Ratio pixelAspect{1, 1};
    ae::int32 soundChannels = 2;
    ae::int32 soundSampleSize = 2;
    ae::int32 soundEncoding = ae::kSoundSigned;
    double soundRate = 48000.0; // 0: no sound
};

struct ae::ItemRec {
    ae::int32 id = 0;
};

struct ae::CompRec {
    ae::Time displayStart{0, 1};
    ae::Time workAreaStart{0, 1};
    ae::Time workAreaDuration{0, 1};
    ae::uint8 dropFrame = 0;
    bool hasItem = true;
    ae::ItemRec item;
};

struct ae::ProjectRec {
    std::string path; // UTF-8; empty while unsaved
};

struct ae::OutSpecRec {
    OutSpecFacts facts;
    ae::MemHandle options = nullptr; // what the output module's options are now
    int registration = -1;           // which registered module serves it
    ae::RQItem item = nullptr;
    ae::OutputModule module = nullptr;
};

struct ae::OutputModuleRec {
    ae::OutSpecRec spec;
    std::string formatName; // the registered module's name
    std::string infoText;
};

struct ae::RQItemRec {
    ae::Comp comp = nullptr;
    std::string comment;
    std::vector<std::unique_ptr<ae::OutputModuleRec>> modules;
};

namespace tvx::aehost {

struct ProjectModel {
    ae::ProjectRec project;
    std::vector<std::unique_ptr<ae::CompRec>> comps;
    std::vector<std::unique_ptr<ae::RQItemRec>> items;

    ae::CompRec& AddComp() { return *comps.emplace_back(std::make_unique<ae::CompRec>()); }
    ae::RQItemRec& AddItem(ae::CompRec& comp) {
        auto& item = *items.emplace_back(std::make_unique<ae::RQItemRec>());
        item.comp = &comp;
        return item;
    }
    ae::OutputModuleRec& AddModule(ae::RQItemRec& item, int registration,
                                   const std::string& formatName) {
        auto& module = *item.modules.emplace_back(std::make_unique<ae::OutputModuleRec>());
        module.formatName = formatName;
        module.spec.registration = registration;
        module.spec.item = &item;
        module.spec.module = &module;
        return module;
    }
};

} // namespace tvx::aehost
