#include "ffvantor/Say.h"

#include "platform/UniqueFd.h"

#include <unistd.h>

namespace tvx::ffvantor {

void Say(const std::string& line) {
    // Nothing is left to tell of a standard error that cannot be written.
    WriteWhole(STDERR_FILENO, line + "\n");
}

void SayError(const std::string& text) {
    Say("ffvantor: error: " + text);
}

void SayWarning(const std::string& text) {
    Say("ffvantor: warning: " + text);
}

} // namespace tvx::ffvantor
