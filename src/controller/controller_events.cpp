/*
 * Defines the two event types that the header declares.
 */
#include "controller/controller_events.h"

namespace controller {

wxDEFINE_EVENT(EVT_STATE_CHANGED, StateChangedEvent);
wxDEFINE_EVENT(EVT_CONTROLLER_DONE, ControllerDoneEvent);

}  // namespace controller
