#pragma once
// The first state of a run: current after Init, it waits for Run.

#include "controller/state.h"

namespace controller {

class ReadyState : public IState {
 public:
  explicit ReadyState(IController* controller);
  int Enter() override;
  // Not connected yet: nothing can answer a stop.
  bool StopIsAnswered() const override { return false; }
};

}  // namespace controller
