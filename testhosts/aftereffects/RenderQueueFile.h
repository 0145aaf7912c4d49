#pragma once
// The render queue of tvx-ae-host's project, kept in a file of our own between runs, as After
// Effects keeps it in a project: each item's render settings (the render flags it was added
// with), its comment (UTF-8) and its output modules. A Tessavox module keeps its output path and
// its flattened 272-byte options as the module flattened them; another plug-in's module keeps
// the format and info texts its host would show.
//
// The file is text, one record a line; every value is base64 after a '=' so that any bytes
// (line feeds in a comment, blanks in a path) survive.

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::aehost {

struct QueuedModule {
    bool ours = true;
    std::string container = "mov"; // ours: "mov" or "mp4"
    std::string outputPath;        // ours
    std::vector<std::uint8_t> options;
    std::string format; // another plug-in's
    std::string info;
};

struct QueuedItem {
    std::vector<std::string> renderArgs;
    std::string comment;
    std::vector<QueuedModule> modules;
};

struct RenderQueueFile {
    std::vector<QueuedItem> items;
};

// A missing file is an empty queue; false with a reason for a file that is not one of ours.
bool LoadRenderQueue(const std::string& path, RenderQueueFile& queue, std::string& error);
// Replaces the file as a whole (never a half-written queue); false with a reason.
bool SaveRenderQueue(const std::string& path, const RenderQueueFile& queue, std::string& error);

} // namespace tvx::aehost
