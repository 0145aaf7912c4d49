#include "premiere/ExporterInstance.h"

#include "core/host/ExportSession.h"
#include "core/model/tvxOS.h"

// Out of line: the owned types are complete only here.
ExporterInstance::ExporterInstance() = default;
ExporterInstance::~ExporterInstance() = default;
