#include "harness/power_broadcast.h"

#include <wx/toplevel.h>

#include <vector>

namespace harness {

wxDEFINE_EVENT(EVT_POWER_BROADCAST, wxCommandEvent);

void BroadcastPowerEvent(int power_event) {
  // A window may close while it handles the event: take the list first.
  std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
  for (wxWindow* window : windows) {
    wxCommandEvent event(EVT_POWER_BROADCAST, window->GetId());
    event.SetInt(power_event);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
}

}  // namespace harness
