#pragma once
// End-to-end helpers: the real tvx-ppro-host exporting through the real plug-in and encoder into a
// folder of the test's own, read back with ffprobe and ffmpeg.

#include "encoder/RunProgram.h"
#include "hosts/ppro/SyntheticSource.h"
#include "shared/RenderedFiles.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tvx::exporttest {

namespace fs = std::filesystem;
using test::PictureReading;
using test::Probe;
using test::ReadFrame;
using test::ReadText;
using test::ScratchFolder;
using test::StreamFacts;
using test::StreamsOfType;

inline test::ProgramResult RunHost(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(TVX_BIN_DIR) + "/tvx-ppro-host"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv, std::chrono::seconds(300));
}

} // namespace tvx::exporttest
