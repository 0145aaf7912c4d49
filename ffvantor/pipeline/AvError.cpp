/*
 * Builds ffvantor's libav error message: the failed action, a colon, then av_strerror's text for
 * the code.
 */
#include "ffvantor/pipeline/AvError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tvx::ffvantor {

std::string AvError(const std::string& what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return what + ": " + text;
}

} // namespace tvx::ffvantor
