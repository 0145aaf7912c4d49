// An encoding stages module from another build: it answers another layout version (or, built
// with TVX_STALE_NO_VERSION, none at all, as a module from before versions were asked). Its
// stages succeed without doing anything, so an ffvantor that called in would report success.

#include "ffvantor/pipeline/EncodingStages.h"

namespace {

int RunHapQAlpha(const std::string&, const std::vector<std::string>&,
                 const std::optional<std::string>&, tvx::ffvantor::StopSignals&) {
    return 0;
}

bool Takes(const tvx::ffvantor::RawEncodeLines&) {
    return true;
}

tvx::ffvantor::RawEncodeOutcome RunRawEncode(const std::string&,
                                             const tvx::ffvantor::RawEncodeLines&,
                                             const std::optional<std::string>&,
                                             tvx::ffvantor::StopSignals&) {
    return {};
}

} // namespace

#ifndef TVX_STALE_NO_VERSION
extern "C" __attribute__((visibility("default"))) std::uint32_t
tvx_ffvantor_encoding_stages_version() {
    return tvx::ffvantor::kEncodingStagesVersion + 1;
}
#endif

extern "C" __attribute__((visibility("default"))) const tvx::ffvantor::EncodingStages*
tvx_ffvantor_encoding_stages() {
    static const tvx::ffvantor::EncodingStages stages{&RunHapQAlpha, &Takes, &RunRawEncode};
    return &stages;
}
