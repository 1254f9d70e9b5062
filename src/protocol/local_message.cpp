#include "protocol/local_message.h"

#include <wx/log.h>
#include <wx/socket.h>
#include <wx/thread.h>

namespace protocol {

// The two ends of one pair. Its lock is held while an end looks up its peer
// and hands it a record, and while an end goes away, so a peer is never used
// after it was destroyed. Recursive because an immediate delivery runs the
// receiver's handler inside the send, and that handler may send in turn.
struct LocalMessage::Link {
  std::recursive_mutex lock;
  LocalMessage* first = nullptr;
  LocalMessage* second = nullptr;

  LocalMessage* PeerOf(const LocalMessage* end) const {
    if (end == first) return second;
    if (end == second) return first;
    return nullptr;
  }
};

LocalMessage::LocalMessage(wxEvtHandler* handler, int channel_id, LocalMessage* peer) : Message(handler, channel_id) {
  if (peer != nullptr) {
    std::lock_guard<std::recursive_mutex> hold(peer->link_->lock);
    if (peer->link_->second == nullptr && peer->link_->first == peer) {
      link_ = peer->link_;
      link_->second = this;
      return;
    }
    wxLogError("%s: the peer is linked already", "LocalMessage::LocalMessage");
  }
  link_ = std::make_shared<Link>();
  link_->first = this;
}

LocalMessage::~LocalMessage() {
  std::lock_guard<std::recursive_mutex> hold(link_->lock);
  if (link_->first == this) link_->first = nullptr;
  if (link_->second == this) link_->second = nullptr;
}

bool LocalMessage::HasPeer() const {
  std::lock_guard<std::recursive_mutex> hold(link_->lock);
  return link_->PeerOf(this) != nullptr;
}

bool LocalMessage::Connect() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (connected_ || !HasPeer()) return false;
  connected_ = true;
  return true;
}

bool LocalMessage::IsConnected() const { return connected_; }

bool LocalMessage::Disconnect() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!connected_) return true;
  connected_ = false;
  {
    std::lock_guard<std::mutex> hold_queue(queue_lock_);
    queue_.clear();
  }
  std::lock_guard<std::recursive_mutex> hold_link(link_->lock);
  LocalMessage* peer = link_->PeerOf(this);
  if (peer != nullptr) {
    peer->connected_ = false;
    peer->RaiseSocketEvent(wxSOCKET_LOST, true);
  }
  return true;
}

bool LocalMessage::Send(const MessageData& record, bool post) {
  if (!connected_) return false;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  std::lock_guard<std::recursive_mutex> hold_link(link_->lock);
  LocalMessage* peer = link_->PeerOf(this);
  if (peer == nullptr) return false;
  peer->Enqueue(record, post);
  return true;
}

bool LocalMessage::Enqueue(const MessageData& record, bool post) {
  {
    std::lock_guard<std::mutex> hold_queue(queue_lock_);
    queue_.push_back(record);
  }
  // Handlers of the controller and the Harness run on the GUI thread only; a
  // record from a worker thread is therefore posted even when asked for at once.
  if (post || !wxThread::IsMain()) {
    wxLogVerbose("%s: send a message by posting an event", "LocalMessage::Enqueue");
    RaiseSocketEvent(wxSOCKET_INPUT, true);
  } else {
    wxLogVerbose("%s: process the message immediately", "LocalMessage::Enqueue");
    RaiseSocketEvent(wxSOCKET_INPUT, false);
  }
  return true;
}

void LocalMessage::RaiseSocketEvent(int kind, bool post) {
  if (handler_ == nullptr) return;
  wxSocketEvent event(channel_id_);
  event.m_event = static_cast<wxSocketNotify>(kind);
  event.m_clientData = nullptr;
  if (post) {
    wxQueueEvent(handler_, event.Clone());
  } else {
    handler_->ProcessEvent(event);
  }
}

bool LocalMessage::Receive(MessageData* record) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  std::lock_guard<std::mutex> hold_queue(queue_lock_);
  if (queue_.empty()) return false;
  *record = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

bool LocalMessage::HasData() {
  if (!connected_) return false;
  std::lock_guard<std::mutex> hold_queue(queue_lock_);
  return !queue_.empty();
}

}  // namespace protocol
