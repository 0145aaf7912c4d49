/*
 * Loads the encoding stages module with dlopen from the executable's own directory, checks its
 * version entry against kEncodingStagesVersion, and keeps the stages table it returns for later
 * calls. Each failure fills `error` with the path and the reason and returns null. A handle that
 * was opened is kept even when a later check fails, so a further call skips dlopen and repeats
 * only the symbol lookups.
 */
#include "ffvantor/EncodingStagesModule.h"

#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace tvx::ffvantor {
namespace {

// The module is looked for beside the executable itself (links resolved), wherever it was
// started from.
std::string ModulePath() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    // With no readable /proc/self/exe, the bare file name goes to dlopen, which then searches its
    // usual library paths.
    if (failed)
        return kEncodingStagesFile;
    return (self.parent_path() / kEncodingStagesFile).string();
}

} // namespace

EncodingStagesModule::~EncodingStagesModule() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

const EncodingStages* EncodingStagesModule::Load(std::string& error) {
    if (stages_ != nullptr)
        return stages_;
    const std::string path = ModulePath();
    if (handle_ == nullptr)
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error = "cannot load the encoding stages " + path + ": " + (why ? why : "unknown reason");
        return nullptr;
    }
    const auto version =
        reinterpret_cast<EncodingStagesVersionEntry>(dlsym(handle_, kEncodingStagesVersionEntry));
    if (version == nullptr) {
        error = "the encoding stages " + path +
                " carry no version; they come from another build of ffvantor (install the two "
                "together)";
        return nullptr;
    }
    // The version is checked before the main entry is looked up, so a table from a different build
    // is never called.
    if (const std::uint32_t found = version(); found != kEncodingStagesVersion) {
        error = "the encoding stages " + path + " are version " + std::to_string(found) +
                " but this ffvantor needs version " + std::to_string(kEncodingStagesVersion) +
                "; they come from another build (install the two together)";
        return nullptr;
    }
    const auto entry = reinterpret_cast<EncodingStagesEntry>(dlsym(handle_, kEncodingStagesEntry));
    stages_ = entry != nullptr ? entry() : nullptr;
    if (stages_ == nullptr)
        error = "the encoding stages " + path + " have no " + kEncodingStagesEntry;
    return stages_;
}

} // namespace tvx::ffvantor
