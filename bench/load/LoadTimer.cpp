// tvx_bench_load_timer: loads the libraries named on its command line, in order, as a host loads
// a plug-in (every symbol bound at once, kept local), and prints how long that took in
// microseconds on standard error (its standard output goes nowhere when the bench starts it).
// A process of its own for every measure: a library loaded once stays loaded.

#include "platform/LoadedLibrary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<tvx::LoadedLibrary> libraries(size_t(argc > 1 ? argc - 1 : 0));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!libraries[size_t(i - 1)].Open(argv[i], error)) {
            std::fprintf(stderr, "tvx_bench_load_timer: %s\n", error.c_str());
            return 1;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%lld\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    std::fflush(stderr);
    // Nothing is unloaded: a library that started a thread as it loaded (the web engine) would
    // have its code taken from under that thread.
    std::_Exit(0);
}
