/*
 * Defines the event type that the download thread queues with its result.
 */
#include "ui/update/UpdateCheckEvent.h"

wxDEFINE_EVENT(UpdateCheckEvent, wxCommandEvent);
