#pragma once
// Stands in for the owner of one end of the channel: on INPUT it takes the
// record out of its endpoint at once and keeps it, with whether it arrived
// on the GUI thread; on LOST it counts.

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/thread.h>

#include <vector>

#include "protocol/local_message.h"
#include "protocol/message_data.h"

namespace protocol_test {

class ChannelDouble : public wxEvtHandler {
 public:
  explicit ChannelDouble(int channel_id = protocol::channel::kController) {
    Bind(wxEVT_SOCKET, &ChannelDouble::OnResponseData, this, channel_id);
  }

  void Attach(protocol::LocalMessage* end) { end_ = end; }

  std::vector<protocol::MessageData> records;
  std::vector<bool> on_gui_thread;
  int lost_events = 0;

  std::vector<protocol::MessageData> OfType(int type) const {
    std::vector<protocol::MessageData> found;
    for (const protocol::MessageData& record : records) {
      if (record.GetType() == type) found.push_back(record);
    }
    return found;
  }
  std::vector<protocol::MessageData> Responses() const {
    std::vector<protocol::MessageData> found;
    for (const protocol::MessageData& record : records) {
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
    protocol::MessageData record;
    if (end_ != nullptr && end_->Receive(&record)) {
      records.push_back(record);
      on_gui_thread.push_back(wxThread::IsMain());
    }
  }

  protocol::LocalMessage* end_ = nullptr;
};

}  // namespace protocol_test
