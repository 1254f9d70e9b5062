#pragma once
// Stands in for the Harness on its end of the channel (id 1002): keeps every
// record the controller sends and answers each request as the test's script
// says (by default a response with status 0), posted as the Harness does.
// The test can also push any record, send a status record at once, or drop
// the connection (LOST).

#include <wx/event.h>
#include <wx/socket.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "protocol/local_message.h"
#include "protocol/message_data.h"
#include "protocol/request_types.h"

namespace controller_test {

using protocol::LocalMessage;
using protocol::MessageData;

// The default answer to a request: its response type and status 0.
inline MessageData Answer(const MessageData& request, int status = 0) {
  MessageData response(request.GetType() == protocol::record::kBattery ? protocol::record::kBattery
                                                                  : MessageData::RequestToResponse(request.GetType()));
  response.SetInt("status", status);
  return response;
}

// A harness that answers the settings handshake and nothing else.
inline std::optional<MessageData> HandshakeOnly(const MessageData& request) {
  if (request.GetType() == protocol::request::kSettings) return Answer(request);
  return std::nullopt;
}

class ScriptedHarness : public wxEvtHandler {
 public:
  // What to send back for a request; nothing for no answer.
  using Script = std::function<std::optional<MessageData>(const MessageData& request)>;

  ScriptedHarness() { Bind(wxEVT_SOCKET, &ScriptedHarness::OnRequest, this, protocol::channel::kHarness); }

  // Makes the controller's end (returned, to hand to the controller) and
  // this end, linked and connected on this side.
  LocalMessage* MakeChannel(wxEvtHandler* controller) {
    auto* controller_end = new LocalMessage(controller, protocol::channel::kController);
    end_ = std::make_unique<LocalMessage>(this, protocol::channel::kHarness, controller_end);
    end_->Connect();
    return controller_end;
  }
  LocalMessage* end() { return end_.get(); }

  void SetScript(Script script) { script_ = std::move(script); }
  // Answers requests of this type with this status (other types as before).
  void AnswerWith(int request_type, int status) { statuses_[request_type] = status; }

  bool Push(const MessageData& record, bool post = true) { return end_->Send(record, post); }
  void DropConnection() { end_->Disconnect(); }
  // Goes away without telling the controller's end.
  void Unlink() { end_.reset(); }

  std::vector<MessageData> requests;
  std::vector<int> RequestTypes() const {
    std::vector<int> types;
    for (const MessageData& record : requests) types.push_back(record.GetType());
    return types;
  }
  int lost_events = 0;

 private:
  void OnRequest(wxSocketEvent& event) {
    if (event.GetSocketEvent() == wxSOCKET_LOST) {
      ++lost_events;
      return;
    }
    MessageData request;
    if (!end_ || !end_->Receive(&request)) return;
    requests.push_back(request);
    if (!request.IsRequest() && !request.IsBattery()) return;  // interrupts
    std::optional<MessageData> response;
    if (script_) {
      response = script_(request);
    } else {
      auto status = statuses_.find(request.GetType());
      response = Answer(request, status == statuses_.end() ? 0 : status->second);
    }
    if (response) end_->Send(*response, true);
  }

  std::unique_ptr<LocalMessage> end_;
  Script script_;
  std::map<int, int> statuses_;
};

}  // namespace controller_test
