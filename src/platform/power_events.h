#pragma once
// The machine's suspend and resume as events of the application object.
// The toolkit raises such events only on Windows; here the program turns
// the emulated machine's power broadcasts into them, so it hears the same
// two events on every platform.

#include <wx/event.h>

namespace platform {

// The machine has gone to sleep / has woken up: wxCommandEvents of these
// two types, carrying nothing else.
wxDECLARE_EVENT(EVT_POWER_SUSPENDED, wxCommandEvent);
wxDECLARE_EVENT(EVT_POWER_RESUME, wxCommandEvent);

}  // namespace platform
