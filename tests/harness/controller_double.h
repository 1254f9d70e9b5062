#pragma once
// Stands in for the run controller on its end of the channel, and links it
// to a Harness as the application does for a run.

#include <memory>

#include "harness/harness.h"
#include "harness/harness_connection.h"
#include "protocol/channel_double.h"
#include "protocol/local_message.h"
#include "protocol/message_data.h"

namespace harness_test {

using protocol::LocalMessage;
using protocol::MessageData;

// Stands in for the run controller on its end of the channel.
using ControllerDouble = protocol_test::ChannelDouble;

// A linked pair as the application makes it for a run.
template <typename HarnessType = harness::Harness>
struct Run {
  Run() {
    harness = new HarnessType(nullptr);
    controller_end = harness::ConnectHarness(&controller, harness);
    controller.Attach(controller_end.get());
    harness_end = harness->GetMessage();
  }
  ~Run() {
    delete harness;
    controller_end.reset();
  }
  // Sends as the controller does: posted.
  bool Request(const MessageData& record) { return controller_end->Send(record, true); }

  ControllerDouble controller;
  std::unique_ptr<LocalMessage> controller_end;
  HarnessType* harness = nullptr;
  protocol::Message* harness_end = nullptr;  // owned by the Harness
};

}  // namespace harness_test
