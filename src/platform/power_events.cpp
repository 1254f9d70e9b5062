#include "platform/power_events.h"

#include <wx/app.h>

namespace platform {

wxDEFINE_EVENT(EVT_POWER_SUSPENDED, wxCommandEvent);
wxDEFINE_EVENT(EVT_POWER_RESUME, wxCommandEvent);

void QueuePowerEvent(wxEventType type) {
  wxAppConsole* application = wxAppConsole::GetInstance();
  if (application != nullptr) application->QueueEvent(new wxCommandEvent(type));
}

}  // namespace platform
