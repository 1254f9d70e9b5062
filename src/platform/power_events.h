#pragma once
// The machine's suspend and resume as events of the application object.
// The toolkit raises such events only on Windows; here the emulated
// machine's sleep raises them (QueuePowerEvent), so the program hears the
// same two events on every platform.

#include <wx/event.h>

namespace platform {

// The machine has gone to sleep / has woken up. A wxCommandEvent whose
// event type is one of the two; nothing else is carried.
wxDECLARE_EVENT(EVT_POWER_SUSPENDED, wxCommandEvent);
wxDECLARE_EVENT(EVT_POWER_RESUME, wxCommandEvent);

// Queues the event for the application object, to be handled on the GUI
// thread's next pass of the event loop. Nothing when there is no
// application object. Any thread.
void QueuePowerEvent(wxEventType type);

}  // namespace platform
