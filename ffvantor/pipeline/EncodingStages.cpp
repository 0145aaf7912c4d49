// The encoding stages module's entry points: the layout it was built for, and its stages.

#include "ffvantor/pipeline/EncodingStages.h"

#include "ffvantor/pipeline/HapQAlphaPipeline.h"
#include "ffvantor/pipeline/RawEncodePipeline.h"

extern "C" __attribute__((visibility("default"))) std::uint32_t
tvx_ffvantor_encoding_stages_version() {
    return tvx::ffvantor::kEncodingStagesVersion;
}

extern "C" __attribute__((visibility("default"))) const tvx::ffvantor::EncodingStages*
tvx_ffvantor_encoding_stages() {
    static const tvx::ffvantor::EncodingStages stages{&tvx::ffvantor::RunHapQAlphaPipeline,
                                                      &tvx::ffvantor::EncoderTakesLines,
                                                      &tvx::ffvantor::RunRawEncodePipeline};
    return &stages;
}
