#pragma once
// Which application runs the exporter, and at which version.

#include "hostapi/premiere/ExporterSuites.h"

struct ExporterInstance;

// The HostKind of an application code: 'AME ' 3, 'PPro' and 'PrEl' 2, 'FXTC' 1, any other 0.
int HostKindOfAppCode(ppro::uint32 appCode);

// Asks the App Info suite for the application code (0 when there is no suite or no answer).
int GetHostAppKind(const ppro::AppInfoSuite* appInfo);
int GetHostAppKind(const ExporterInstance& instance);

// major + minor / 100 + patch / 10000 (27.1.3 gives 27.0103); 0 when the host does not answer.
double GetHostAppVersion(const ppro::AppInfoSuite* appInfo);

// The kind start-up and end-instance computed last (0 at first). Only those two selectors write
// it, on the host's calling thread.
extern int g_lastHostAppKind;
