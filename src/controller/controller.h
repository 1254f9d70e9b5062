#pragma once
// The run controller: drives one run over the channel to the Harness with
// nine state objects, one of them current. Every channel event, timer and
// window result reaches it as a toolkit event on the GUI thread; it hands
// each to the current state and moves the state machine with Transition,
// telling its owner about every state it enters (StateChangedEvent) and
// turning the harness's status records into StatusEvents.
//
// A target returned by a state that is no longer current (because a nested
// event loop, such as a modal dialog's, moved the run on meanwhile) is
// discarded, and a state's timers and windows end when it is left: nothing
// of a finished state can move a run on.

#include <wx/socket.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>

#include "controller/controller_environment.h"
#include "controller/icontroller.h"
#include "controller/state.h"

namespace controller {

class Controller : public IController {
 public:
  // `environment` may be null for the toolkit's own.
  explicit Controller(wxEvtHandler* owner, std::unique_ptr<ControllerEnvironment> environment = nullptr);
  ~Controller() override;

  bool Init() override;
  bool Abort() override;
  bool Disconnect() override;
  bool Reconnect() override;
  bool Run() override;
  void SetLastMessage(const protocol::MessageData& record) override;
  protocol::MessageData* GetLastMessage() override { return last_message_.get(); }
  void SetChannel(protocol::Message* endpoint) override;
  protocol::Message* GetChannel() override { return channel_.get(); }
  std::string GetStateName() override;
  void StartBatteryTimer(int seconds) override;
  double GetBatteryPercent() override { return battery_percent_; }
  void SetBatteryPercent(double percent) override { battery_percent_ = percent; }
  std::string GetScenarioGroup() override { return scenario_group_; }
  void SetScenarioGroup(const std::string& group) override { scenario_group_ = group; }
  int Transition(int target) override;
  bool IsCurrent(const IState* state) override { return state != nullptr && state == current_; }
  ControllerEnvironment& Environment() override { return *environment_; }

  virtual void DeleteStates();
  // The current state's id; 0 when there is none.
  virtual int GetStateId();
  // The state stored under a target (for tests and tools); null when none.
  IState* GetState(int target);

  // Event handlers (public so that a test can deliver an event directly).
  void OnResponseData(wxSocketEvent& event);
  void OnStateTimer(wxTimerEvent& event);
  void OnBatteryTimerDone(wxTimerEvent& event);
  void OnDialogExit(wxCommandEvent& event);
  void OnShutdownTimeout(wxTimerEvent& event);

 private:
  // Moves on from `producer`'s answer; nothing when it is no longer current.
  int TransitionFrom(IState* producer, int target);
  void ProcessResponseMessage(const protocol::MessageData& record);
  void StatusMessage(const protocol::MessageData& record);
  void ForwardStatus(const protocol::MessageData& record);
  void ProcessBatteryAnswer(const protocol::MessageData& record);
  void ConnectionLost();
  void StopBatteryTimer();
  int ProjectId() const;

  std::unique_ptr<ControllerEnvironment> environment_;
  std::map<int, std::unique_ptr<IState>> states_;
  IState* current_ = nullptr;
  std::unique_ptr<protocol::Message> channel_;
  std::unique_ptr<OneShotTimer> battery_timer_;
  int battery_timer_period_ = 0;
  std::string scenario_group_;
  std::unique_ptr<protocol::MessageData> last_message_;
  double battery_percent_ = 0.0;
};

}  // namespace controller
