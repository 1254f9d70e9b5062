#pragma once
// What the states see of the run controller, and what its owner calls.

#include <wx/event.h>

#include <string>

#include "protocol/message.h"
#include "protocol/message_data.h"

namespace controller {

class ControllerEnvironment;
class IState;

class IController : public wxEvtHandler {
 public:
  explicit IController(wxEvtHandler* owner) : owner_(owner) {}

  virtual bool Init() = 0;
  virtual bool Abort() = 0;
  virtual bool Disconnect() = 0;
  virtual bool Reconnect() = 0;
  virtual bool Run() = 0;
  virtual void SetLastMessage(const protocol::MessageData& record) = 0;
  virtual protocol::MessageData* GetLastMessage() = 0;
  virtual void SetChannel(protocol::Message* endpoint) = 0;
  virtual protocol::Message* GetChannel() = 0;
  virtual std::string GetStateName() = 0;
  virtual void StartBatteryTimer(int seconds) = 0;
  virtual double GetBatteryPercent() = 0;
  virtual void SetBatteryPercent(double percent) = 0;
  virtual std::string GetScenarioGroup() = 0;
  virtual void SetScenarioGroup(const std::string& group) = 0;
  virtual int Transition(int target) = 0;
  // Whether the state is the current one (a state that ran a nested event
  // loop asks before it acts on what it learnt there).
  virtual bool IsCurrent(const IState* state) = 0;
  virtual wxEvtHandler* GetOwner() { return owner_; }
  // Timers, dialogs, batch files and the screen.
  virtual ControllerEnvironment& Environment() = 0;

 private:
  wxEvtHandler* owner_;
};

}  // namespace controller
