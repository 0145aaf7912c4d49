// The settings button opens the settings dialog on the per-export settings.

#include "premiere/ExporterInstance.h"
#include "premiere/Selectors.h"

using namespace ppro;

PrResult SettingsButton(ParamButtonRec* rec) {
    ExporterInstance& instance = *InstanceOf<ParamButtonRec>(rec);
    instance.buttonInHand = rec->buttonParamIdentifier;
    // Without the dialog nothing is confirmed, so nothing is stored: the cancelled answer.
    return kResultCancelled;
}
