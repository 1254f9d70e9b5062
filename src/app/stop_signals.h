#pragma once
// SIGTERM (a service manager stopping the program), SIGINT (Ctrl-C in a
// terminal) and SIGHUP (the terminal closed) are the user's stop, not an
// abrupt end: a run they end must put the machine back and protect its
// files as the tray's Stop does.
//
// The handlers go through the toolkit's own signal pipe: the signal handler
// proper only marks the signal, and the toolkit calls ours on the GUI
// thread, which queues an EVT_STOP_SIGNAL command event (the signal number
// as its int) for the application. Once one has arrived, SIGTERM and SIGINT
// get their default action back, so that a second one ends the program at
// once; SIGHUP is ignored from then on, since a closing terminal may send
// it more than once (to the shell's jobs, then to the foreground group).

#include <wx/event.h>

namespace app {

wxDECLARE_EVENT(EVT_STOP_SIGNAL, wxCommandEvent);

// Installs the handlers for the toolkit's application object. False when
// any could not be installed (that signal then keeps its default action).
bool ListenForStopSignals();

}  // namespace app
