/*
 * Holds the single definition of the two event types that the header declares.
 */
#include "platform/power_events.h"

namespace platform {

wxDEFINE_EVENT(EVT_POWER_SUSPENDED, wxCommandEvent);
wxDEFINE_EVENT(EVT_POWER_RESUME, wxCommandEvent);

}  // namespace platform
