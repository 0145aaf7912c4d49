#pragma once

// ffvantor's encoding stages (pipeline/EncodingStages.h), loaded from the module beside the
// executable the first time a line needs them.

#include "ffvantor/pipeline/EncodingStages.h"

#include <string>

namespace tvx::ffvantor {

class EncodingStagesModule {
public:
    EncodingStagesModule() = default;
    EncodingStagesModule(const EncodingStagesModule&) = delete;
    EncodingStagesModule& operator=(const EncodingStagesModule&) = delete;
    // Lets go of the module; its code stays mapped (threads ffmpeg's libraries started may still
    // run it while the process ends).
    ~EncodingStagesModule();

    // The stages, loaded on the first call; null with `error` (naming the file and why) when the
    // module cannot be loaded.
    const EncodingStages* Load(std::string& error);

private:
    void* handle_ = nullptr;
    const EncodingStages* stages_ = nullptr;
};

} // namespace tvx::ffvantor
