#pragma once
// Copies what After Effects says about itself into a tvxHost: its interface colours (for the
// dialog), whether it runs as the headless render engine, and its interface version.

#include "aftereffects/AeHostSuites.h"
#include "core/host/tvxHost.h"

// Answers 0, kErrMissingSuite when the application suite cannot be had, or the error of the host
// call that failed (the steps after it do not run), so a render does not go on with half a host.
ae::Err TVXAE_LoadHostInfo(tvxHost& host, AeHostSuites& suites, bool withColours);
