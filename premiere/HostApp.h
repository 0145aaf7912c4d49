#pragma once
// Which application runs the exporter, and at which version.

#include "core/model/CodecTables.h"
#include "hostapi/premiere/ExporterSuites.h"

struct ExporterInstance;

// The HostKind of an application code: 'AME ' Media Encoder, 'PPro' and 'PrEl' Premiere Pro,
// 'FXTC' After Effects, any other none.
HostKind HostKindOfAppCode(ppro::uint32 appCode);

// Asks the App Info suite for the application code (none when there is no suite or no answer).
HostKind GetHostAppKind(const ppro::AppInfoSuite* appInfo);
HostKind GetHostAppKind(const ExporterInstance& instance);

// major + minor / 100 + patch / 10000 (27.1.3 gives 27.0103); 0 when the host does not answer.
double GetHostAppVersion(const ppro::AppInfoSuite* appInfo);

// The kind start-up and end-instance computed last (none at first). Only those two selectors
// write it, on the host's calling thread.
extern HostKind g_lastHostAppKind;
