#pragma once
// The controller's two events to its owner: a state was entered (processed
// at once, before the state's Enter runs) and the run has ended (queued).

#include <wx/event.h>

namespace controller {

class StateChangedEvent;
class ControllerDoneEvent;
wxDECLARE_EVENT(EVT_STATE_CHANGED, StateChangedEvent);
wxDECLARE_EVENT(EVT_CONTROLLER_DONE, ControllerDoneEvent);

class StateChangedEvent : public wxEvent {
 public:
  explicit StateChangedEvent(int state_id, int window_id = 0)
      : wxEvent(window_id, EVT_STATE_CHANGED), state_id_(state_id) {}
  int GetState() const { return state_id_; }
  wxEvent* Clone() const override { return new StateChangedEvent(*this); }

 private:
  int state_id_;
};

// The result travels as the event's id: kRunCompleted, kRunCancelled or
// kRunEndNotStored.
class ControllerDoneEvent : public wxEvent {
 public:
  explicit ControllerDoneEvent(int result) : wxEvent(result, EVT_CONTROLLER_DONE) {}
  int GetResult() const { return GetId(); }
  wxEvent* Clone() const override { return new ControllerDoneEvent(*this); }
};

}  // namespace controller
