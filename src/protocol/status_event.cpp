/*
 * Holds the one definition behind the header's EVT_STATUS declaration.
 */
#include "protocol/status_event.h"

namespace protocol {

wxDEFINE_EVENT(EVT_STATUS, StatusEvent);

}  // namespace protocol
