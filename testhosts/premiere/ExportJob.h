#pragma once
// The main job of tvx-ppro-host: export a synthetic sequence to a file through the exporter, as
// a user would from Premiere Pro or Media Encoder with a preset.

#include "testhosts/premiere/PproHost.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tvx::pprohost {

struct JobOptions;

struct ExportJobOptions {
    bool requested = false;      // --out was given
    ppro::int32 codecKind = 0;   // 0: as the preset has it
    ppro::int32 formatPopup = 0; // ADBEVideoCodec: 1 MP4, 2 MOV; 0: as the preset has it
    std::int64_t frames = 48;
    std::vector<std::pair<std::string, std::string>> fields; // --set FIELD=VALUE
    bool hasParamsId = false;
    std::string paramsId;
    std::string timecode; // HH:MM:SS:FF, ";" before FF for drop frame
    bool printSummary = false;
};

// Runs the export; 0 when the exporter exported and left the host balanced.
int RunExportJob(PproHost& host, const JobOptions& job, std::FILE* out);

// Audio renderers the exporter never released, and other export leftovers.
std::vector<std::string> ExportBalanceProblems(PproHost& host);

} // namespace tvx::pprohost
