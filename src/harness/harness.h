#pragma once
// The machine-side half of a run. The Harness owns the channel end
// protocol::channel::kHarness, turns each request of the run controller into one Action,
// runs it and answers with a response when it completes, then lets the
// action do its follow-up work (reboot, off, sleep) with the channel closed
// around it. It answers the settings handshake and battery requests itself,
// obeys the two interrupts, forwards the running action's status reports as
// status records, and fails the running action when the machine suspends.
//
// A hidden top-level window, so that it hears the machine's power
// broadcasts. Everything here runs on the GUI thread.

#include <wx/frame.h>
#include <wx/socket.h>

#include <memory>
#include <mutex>

#include "harness/action.h"
#include "protocol/message.h"
#include "protocol/message_data.h"
#include "protocol/request_types.h"
#include "protocol/status_event.h"

class wxAppConsole;

namespace harness {

class Harness : public wxFrame {
 public:
  // Request type of the settings handshake, answered without an action.
  static constexpr int kSettingsRequest = protocol::request::kSettings;

  // The application passes itself; the Harness needs nothing of it.
  explicit Harness(wxAppConsole* application);
  // Halts and deletes a running action without a response.
  ~Harness() override;

  // Takes ownership of the endpoint (replacing and deleting the one held).
  void SetMessage(protocol::Message* endpoint);
  // The endpoint held; null before SetMessage.
  protocol::Message* GetMessage() const { return endpoint_.get(); }
  // Halts the running action, if any.
  void Halt();

  bool IsBusy();
  int GetCurrentActionId();

 protected:
  // Where requests become actions; tests put their own actions in here.
  virtual Action* CreateAction(const protocol::MessageData& request);

 private:
  void OnActionDone(wxCommandEvent& event);
  void OnServerEvent(wxSocketEvent& event);
  void OnStatusEvent(protocol::StatusEvent& event);
  void OnPowerBroadcast(wxCommandEvent& event);

  void ProcessMessage(const protocol::MessageData& record);
  void ProcessRequestMessage(const protocol::MessageData& request);
  void ProcessInterruptMessage(const protocol::MessageData& interrupt);
  void ProcessBatteryMessage(const protocol::MessageData& request);
  void SendBatteryStatus(bool battery_run);
  // Makes the action current and runs it; false (action deleted) when
  // another one runs.
  bool Start(Action* action);
  void Reboot();
  // Fails the running action, if any, with the status and its text.
  void FailRunningAction(int status);
  bool Send(const protocol::MessageData& record, bool post);

  std::unique_ptr<Action> current_action_;
  int current_action_id_ = 0;
  // Guards current_action_, current_action_id_, busy_ and last_ticket_.
  // Recursive because a sleep's follow-up work, run under it, broadcasts the
  // suspend synchronously to this window, whose handler fails the running
  // action under it again.
  std::recursive_mutex lock_;
  bool busy_ = false;
  std::unique_ptr<protocol::Message> endpoint_;
  // Set once the machine powers off for a flat battery: no more answers.
  bool shutting_down_ = false;
  long last_ticket_ = 0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace harness
