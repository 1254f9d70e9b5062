#pragma once
// One state of the run controller. A state never changes the current state
// itself: Enter, ProcessMessage, ProcessTimer and DialogExit return the
// transition target to go to (kStay to stay), and only the controller's
// Transition enters states.

#include <string>

namespace controller {

class IController;

class IState {
 public:
  IState(IController* controller, std::string name, int id)
      : controller_(controller), name_(std::move(name)), id_(id) {}
  virtual ~IState() = default;
  IState(const IState&) = delete;
  IState& operator=(const IState&) = delete;

  virtual const std::string& GetName() const { return name_; }
  virtual int Enter() { return 0x20000001; }
  // Handles the controller's last message (a response).
  virtual int ProcessMessage() { return 0x20000001; }
  virtual int ProcessTimer() { return 0x20000001; }
  // Reads the result of the state's own modeless window.
  virtual int DialogExit() { return 0x20000001; }
  virtual int GetId() const { return id_; }
  // The user's stop, while this state is current.
  virtual void Leave() {}
  // The state is being left for another: its timers and windows end here,
  // so that nothing of it acts once another state is current.
  virtual void Exit() {}
  // The request type whose answer this state waits for; 0 for none.
  virtual int AwaitedRequestType() const { return 0; }
  // Whether the user's stop can still be answered by the harness here (the
  // run ends through a response); false when nothing will come back.
  virtual bool StopIsAnswered() const { return true; }

 protected:
  IController* controller_;

 private:
  const std::string name_;
  const int id_;
};

}  // namespace controller
