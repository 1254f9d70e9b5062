#pragma once
// The two final states. The done state closes the project (run_report.h):
// end time, run status "completed" and the report due, stored at once; then
// the overall scores (a score that cannot be computed is recorded as a
// failure when nothing failed before), validation, the failure's text, and
// the results report in the user's language; only then is the owner told
// that the run has ended. The cancel state only records
// the run status and tells the owner. Both close the channel last and stay:
// nothing moves the controller out of them.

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
