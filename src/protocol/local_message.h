#pragma once
// The in-process channel: two linked endpoints, each with its own queue.
// The pair shares one link, so either end may be destroyed first: the
// survivor then simply has no peer (sends fail, no dangling pointer). Queues
// are locked for push and pop, so a worker thread may send; what it sends is
// delivered to the receiving handler on the GUI thread.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "protocol/message.h"

namespace protocol {

class LocalMessage : public Message {
 public:
  // With a peer, the two ends are linked both ways. The peer must not have a
  // peer of its own yet.
  LocalMessage(wxEvtHandler* handler, int channel_id, LocalMessage* peer = nullptr);
  // Drops the queued records and unlinks the peer, without notifying it.
  ~LocalMessage() override;

  bool Connect() override;
  bool IsConnected() const override;
  bool Disconnect() override;
  bool Send(const MessageData& record, bool post) override;
  bool Receive(MessageData* record) override;
  bool HasData() override;

  bool HasPeer() const;

 private:
  struct Link;

  // Run on the receiving end from the peer's Send, with the link held.
  bool Enqueue(const MessageData& record, bool post);
  void RaiseSocketEvent(int kind, bool post);

  std::shared_ptr<Link> link_;
  std::atomic<bool> connected_{false};
  // Guards queue_ alone: the peer pushes from any thread, this end pops on
  // the GUI thread. Never held while a handler runs.
  std::mutex queue_lock_;
  std::deque<MessageData> queue_;
};

}  // namespace protocol
