#pragma once
// Stands in for the run controller on its end of the channel: on
// INPUT it takes the record out of its endpoint at once and keeps it, with
// whether it arrived on the GUI thread; on LOST it counts.

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/thread.h>

#include <memory>
#include <vector>

#include "harness/harness.h"
#include "harness/harness_connection.h"
#include "harness/local_message.h"
#include "harness/message_data.h"

namespace harness_test {

using harness::LocalMessage;
using harness::MessageData;

class ControllerDouble : public wxEvtHandler {
 public:
  explicit ControllerDouble(int channel_id = harness::kControllerChannelId) {
    Bind(wxEVT_SOCKET, &ControllerDouble::OnResponseData, this, channel_id);
  }

  void Attach(LocalMessage* end) { end_ = end; }

  std::vector<MessageData> records;
  std::vector<bool> on_gui_thread;
  int lost_events = 0;

  std::vector<MessageData> OfType(int type) const {
    std::vector<MessageData> found;
    for (const MessageData& record : records) {
      if (record.GetType() == type) found.push_back(record);
    }
    return found;
  }
  std::vector<MessageData> Responses() const {
    std::vector<MessageData> found;
    for (const MessageData& record : records) {
      if (record.IsResponse()) found.push_back(record);
    }
    return found;
  }

 private:
  void OnResponseData(wxSocketEvent& event) {
    if (event.GetSocketEvent() == wxSOCKET_LOST) {
      ++lost_events;
      return;
    }
    MessageData record;
    if (end_ != nullptr && end_->Receive(&record)) {
      records.push_back(record);
      on_gui_thread.push_back(wxThread::IsMain());
    }
  }

  LocalMessage* end_ = nullptr;
};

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
  harness::Message* harness_end = nullptr;  // owned by the Harness
};

}  // namespace harness_test
