#pragma once

// The one fork and exec for children that need more than posix_spawn gives (a death signal tied
// to the starting thread, a knowing of the child before any signal can fall, a child the system
// adopts): everything the child needs is made before the fork, no signal falls between the fork
// and the child's own signal settings, the child makes only calls that are safe in a copy of a
// threaded process, and a program that cannot be run is reported to the parent through a pipe
// the exec closes.

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tvx {

struct ChildLaunch {
    std::vector<std::string> argv; // argv[0] is the program's path
    // NAME=VALUE entries; none given: our own environment.
    std::optional<std::vector<std::string>> environment;
    int input = -1;  // becomes the child's standard input, unless -1
    int output = -1; // becomes the child's standard output, unless -1
    // Signal actions the child takes before it runs its program, and the mask it runs with.
    std::vector<std::pair<int, struct sigaction>> actions;
    sigset_t mask{};
};

struct Launched {
    pid_t pid = -1;     // -1: no child was made
    int forkError = 0;  // why no child was made
    int startError = 0; // why the child could not run its program (it has exited 127, unreaped)
};

// Forks and runs `launch` as our child, which dies with the thread that started it, even when we
// are killed without a chance to clean up. `listed` runs in the parent with every signal still
// blocked, as soon as the child exists, so that a stop cannot fall between the child's start and
// its owner's knowing of it.
Launched LaunchChild(const ChildLaunch& launch, const std::function<void(pid_t)>& listed = {});

// Runs `launch` as a grandchild that the system adopts: the short-lived child between us exits at
// once and is reaped here, so the caller never waits for the program, which may outlive us, and
// nothing of it is left to reap. It runs in a session of its own (a Ctrl-C meant for our terminal
// does not reach it) with none of our descriptors beyond the standard three. 0 once the program
// runs, else why it could not be started.
int LaunchDetached(const ChildLaunch& launch);

// Runs argv[0] (a path) with argv in place of this program, with `input` (unless -1) as its
// standard input; the environment, the signal mask and the signals' actions stay as they are.
// Returns only when it could not, with the reason (an errno value).
int ReplaceProcess(const std::vector<std::string>& argv, int input = -1);

// The null-ended pointers to `texts` that execve and posix_spawn take; `texts` must outlive them.
std::vector<char*> ExecPointers(const std::vector<std::string>& texts);

} // namespace tvx
