#pragma once

// The command-line options every timed bench program takes, read in one place so that they
// mean the same everywhere.

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tvx::bench {

// Takes argv[i] (and its value, moving i past it) when it is --repetitions N, --quick, --table
// or --folder DIR; false leaves it to the program. `Options` has repetitions, quick, table and
// folder members.
template <typename Options> bool TakeCommonOption(int argc, char** argv, int& i, Options& options) {
    const std::string arg = argv[i];
    if (arg == "--repetitions" && i + 1 < argc)
        options.repetitions = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--quick")
        options.quick = true;
    else if (arg == "--table")
        options.table = true;
    else if (arg == "--folder" && i + 1 < argc)
        options.folder = argv[++i];
    else
        return false;
    return true;
}

// Reads a command line of common options only; false at the first other argument.
template <typename Options> bool ParseCommonOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (!TakeCommonOption(argc, argv, i, options))
            return false;
    }
    return true;
}

} // namespace tvx::bench
