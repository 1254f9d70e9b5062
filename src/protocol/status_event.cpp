#include "harness/status_event.h"

namespace harness {

wxDEFINE_EVENT(EVT_STATUS, StatusEvent);

}  // namespace harness
