#pragma once
// The machine's power broadcasts: what the system tells every top-level
// window before it suspends and after it resumes. The emulated machine
// raises them around its sleep; windows handle EVT_POWER_BROADCAST, whose
// integer is the power event.

#include <wx/event.h>

namespace harness {

constexpr int kPowerEventSuspend = 4;
constexpr int kPowerEventStandby = 5;
constexpr int kPowerEventResumeSuspend = 7;

wxDECLARE_EVENT(EVT_POWER_BROADCAST, wxCommandEvent);

// Has every top-level window process the power event at once, on the GUI
// thread.
void BroadcastPowerEvent(int power_event);

}  // namespace harness
