#pragma once
// Marker multi-render: the sequence's "_" markers become the ranges one export renders, each
// into its own file.

#include "hostapi/premiere/ExporterRecords.h"

struct ExporterInstance;

// Rebuilds the instance's range list and has-ranges flag from the timeline's markers and puts
// the marker report (summary, then the log text so far, then one line per marker) into the
// instance's ExportSession log text. Never fails: markers that cannot be read are rejected.
void BuildMultiRenderRanges(const ppro::ExportRec& exportRecord, ExporterInstance& instance,
                            bool removeDuplicates);
