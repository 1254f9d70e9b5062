#pragma once
// The one way a run's channel is wired: a controller-side endpoint linked to
// the endpoint of a Harness, both connected. The application and the
// controller make one for each run; the tools, tests and benchmarks use the
// same wiring so that they exercise what a run does.
//
// GUI thread only, like the Harness itself.

#include <memory>

#include "harness/harness.h"
#include "protocol/local_message.h"

namespace harness {

// What ConnectNewHarness makes. The controller's end has the channel id
// protocol::channel::kController and reports to the handler it was made with;
// the Harness owns its own end (protocol::channel::kHarness). Either may go
// first: the survivor simply has no peer.
struct HarnessConnection {
  std::unique_ptr<protocol::LocalMessage> controller_end;
  std::unique_ptr<Harness> harness;
};

// Makes a new Harness and links it to a new controller-side endpoint whose
// socket events go to `controller` (not owned, may be null). The run
// controller connects its end itself when the run starts: it passes false
// for `connect_controller_end`.
HarnessConnection ConnectNewHarness(wxEvtHandler* controller, bool connect_controller_end = true);

// Links the Harness given (a subclass, for instance) in the same way: its
// endpoint is replaced with a new one linked to the controller-side endpoint
// returned.
std::unique_ptr<protocol::LocalMessage> ConnectHarness(wxEvtHandler* controller, Harness* harness,
                                             bool connect_controller_end = true);

}  // namespace harness
