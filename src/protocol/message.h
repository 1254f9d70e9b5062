#pragma once
// One end of the channel between the run controller and the Harness. The
// owners see only records and socket events: an endpoint tells its handler
// that a record arrived (wxSOCKET_INPUT) or that the peer went away
// (wxSOCKET_LOST) with a socket event carrying its channel id, so the
// request protocol does not depend on the transport behind it.

#include <wx/event.h>

#include <mutex>

#include "protocol/message_data.h"

namespace protocol {

// The channel ids of its two ends: the controller's and the Harness's.
namespace channel {
constexpr int kController = 1001;
constexpr int kHarness = 1002;
}  // namespace channel

class Message : public wxEvtHandler {
 public:
  // `handler` receives this end's socket events; not owned, may be null.
  Message(wxEvtHandler* handler, int channel_id) : handler_(handler), channel_id_(channel_id) {}
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // Marks this end connected; false when it has no peer or is connected
  // already. Raises no event.
  virtual bool Connect() = 0;
  virtual bool IsConnected() const = 0;
  // Drops this end's queued records and tells the peer (LOST). Always true.
  virtual bool Disconnect() = 0;
  // Hands a copy of the record to the peer. With `post` the peer's handler
  // hears of it in a later pass of the event loop; without, before Send
  // returns (on the GUI thread; a send from another thread is always
  // posted). False when this end is not connected or has no peer.
  virtual bool Send(const MessageData& record, bool post) = 0;
  // Moves the oldest queued record into `record`; false when none is queued.
  virtual bool Receive(MessageData* record) = 0;
  // Connected and holding at least one record.
  virtual bool HasData() = 0;

  wxEvtHandler* GetHandler() const { return handler_; }
  int GetChannelId() const { return channel_id_; }

 protected:
  wxEvtHandler* handler_;
  const int channel_id_;
  // Guards this end's connect state changes and its reads: held by Connect,
  // Disconnect and Receive on this end, and by a send from this end while
  // the peer takes its copy. Recursive because a delivery at once runs the
  // peer's handler inside that send, and a handler that answers at once has
  // its reply read from this end while the send is still on the stack.
  std::recursive_mutex lock_;
};

}  // namespace protocol
