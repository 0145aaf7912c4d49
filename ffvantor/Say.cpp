#include "ffvantor/Say.h"

#include <cerrno>
#include <unistd.h>

namespace tvx::ffvantor {

void Say(const std::string& line) {
    const std::string whole = line + "\n";
    size_t done = 0;
    while (done < whole.size()) {
        const ssize_t n = write(STDERR_FILENO, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void SayError(const std::string& text) {
    Say("ffvantor: error: " + text);
}

void SayWarning(const std::string& text) {
    Say("ffvantor: warning: " + text);
}

} // namespace tvx::ffvantor
