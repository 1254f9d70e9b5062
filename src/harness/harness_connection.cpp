/*
 * Builds the two linked endpoints of a run's channel, gives one to the Harness and returns the
 * other to the caller.
 */
#include "harness/harness_connection.h"

#include "platform/thread_checks.h"
#include "protocol/message.h"

namespace harness {

std::unique_ptr<protocol::LocalMessage> ConnectHarness(wxEvtHandler* controller, Harness* harness,
                                             bool connect_controller_end) {
  VANTREL_ASSERT_GUI_THREAD();
  // The controller's end first: the Harness's end links itself to it.
  auto controller_end = std::make_unique<protocol::LocalMessage>(controller, protocol::channel::kController);
  auto* harness_end = new protocol::LocalMessage(harness, protocol::channel::kHarness, controller_end.get());
  // The Harness now owns its end and deletes any endpoint it held before. The raw pointer stays
  // usable below only because the Harness keeps it.
  harness->SetMessage(harness_end);
  harness_end->Connect();
  if (connect_controller_end) controller_end->Connect();
  return controller_end;
}

HarnessConnection ConnectNewHarness(wxEvtHandler* controller, bool connect_controller_end) {
  HarnessConnection connection;
  // The Harness ignores its application argument, so null will do.
  connection.harness = std::make_unique<Harness>(nullptr);
  connection.controller_end = ConnectHarness(controller, connection.harness.get(), connect_controller_end);
  return connection;
}

}  // namespace harness
