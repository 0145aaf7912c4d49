#pragma once
// The exporter's selector handlers; xSDKExport routes each selector to one of them.

#include "hostapi/premiere/ExporterRecords.h"

ppro::PrResult exSDKStartup(ppro::StdParms* stdParms, ppro::ExporterInfoRec* info);
ppro::PrResult exSDKShutdown();
ppro::PrResult exSDKBeginInstance(ppro::StdParms* stdParms, ppro::InstanceRec* rec);
ppro::PrResult exSDKEndInstance(ppro::StdParms* stdParms, ppro::InstanceRec* rec);

ppro::PrResult exSDKGenerateDefaultParams(ppro::GenerateDefaultParamRec* rec);
ppro::PrResult exSDKPostProcessParams(ppro::PostProcessParamsRec* rec);
ppro::PrResult exSDKValidateParamChanged(ppro::ParamChangedRec* rec);
ppro::PrResult exSDKParamButton(ppro::ParamButtonRec* rec);
ppro::PrResult exSDKFileExtension(ppro::QueryFileExtensionRec* rec);
ppro::PrResult exSDKGetParamSummary(ppro::ParamSummaryRec* rec);
ppro::PrResult exSDKQueryOutputSettings(ppro::QueryOutputSettingsRec* rec);
ppro::PrResult exSDKExport(ppro::ExportRec* rec);

// The settings button's own flow (the other buttons are parameter buttons).
ppro::PrResult SettingsButton(ppro::ParamButtonRec* rec);
