#include "app/stop_signals.h"

#include <signal.h>
#include <wx/app.h>

namespace app {

wxDEFINE_EVENT(EVT_STOP_SIGNAL, wxCommandEvent);

namespace {

void RestoreDefaultAction(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// Runs on the GUI thread (the toolkit's CheckSignal), not in the signal
// handler itself, so it may use the toolkit freely. The default actions
// come back directly: the toolkit's own table of handlers is being walked
// while this runs, and may not change under it.
void PassStopOn(int signal_number) {
  if (wxTheApp == nullptr) return;
  RestoreDefaultAction(SIGTERM);
  RestoreDefaultAction(SIGINT);
  auto* stop = new wxCommandEvent(EVT_STOP_SIGNAL);
  stop->SetInt(signal_number);
  wxTheApp->QueueEvent(stop);
}

}  // namespace

bool ListenForStopSignals() {
  if (wxTheApp == nullptr) return false;
  const bool term = wxTheApp->SetSignalHandler(SIGTERM, PassStopOn);
  const bool interrupt = wxTheApp->SetSignalHandler(SIGINT, PassStopOn);
  return term && interrupt;
}

}  // namespace app
