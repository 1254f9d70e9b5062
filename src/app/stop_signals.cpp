#include "app/stop_signals.h"

#include <signal.h>
#include <wx/app.h>

#include "platform/stop_requests.h"

namespace app {

wxDEFINE_EVENT(EVT_STOP_SIGNAL, wxCommandEvent);

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void SetAction(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// Not SIG_IGN: an ignored signal stays ignored in the programs the run's
// stop still starts, a caught one gets its default action there.
void Disregard(int) {}

// Runs on the GUI thread (the toolkit's CheckSignal), not in the signal
// handler itself, so it may use the toolkit freely. The actions change
// directly: the toolkit's own table of handlers is being walked while this
// runs, and may not change under it.
void PassStopOn(int signal_number) {
  if (wxTheApp == nullptr) return;
  platform::NoteStopRequest();
  SetAction(SIGTERM, SIG_DFL);
  SetAction(SIGINT, SIG_DFL);
  SetAction(SIGHUP, Disregard);
  auto* stop = new wxCommandEvent(EVT_STOP_SIGNAL);
  stop->SetInt(signal_number);
  wxTheApp->QueueEvent(stop);
}

}  // namespace

bool ListenForStopSignals() {
  if (wxTheApp == nullptr) return false;
  bool all = true;
  for (int signal_number : kStopSignals) {
    if (!wxTheApp->SetSignalHandler(signal_number, PassStopOn)) all = false;
  }
  return all;
}

}  // namespace app
