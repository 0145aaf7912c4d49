// Loaded into the encoder stand-in with LD_PRELOAD: the first time the program flushes a file to
// the disk it gets SIGTERM, as if the user stopped the render at that very moment. The metadata
// rewrite flushes once it has appended the new movie box, so the stop lands half-way through it.
// Programs the stand-in starts do not load this.

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool stopped = false;

__attribute__((constructor)) void NotForChildren() {
    unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (!stopped) {
        stopped = true;
        kill(getpid(), SIGTERM);
    }
    return real(fd);
}
