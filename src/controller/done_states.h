#pragma once
// The two final states. For now each is only the point where a run ends:
// the run status becomes "completed", the owner is told (queued), and the
// channel closes; the done state also stamps the end time and completes an
// empty error text. Closing the project (scores, validation, the report) is
// not done here yet.

#include "controller/state.h"

namespace controller {

class DoneState : public IState {
 public:
  explicit DoneState(IController* controller);
  int Enter() override;
  bool StopIsAnswered() const override { return false; }
};

class CancelState : public IState {
 public:
  explicit CancelState(IController* controller);
  int Enter() override;
  bool StopIsAnswered() const override { return false; }
};

}  // namespace controller
