#pragma once
// Waits, after a reboot request, for the Harness to come back and reconnects
// the controller's end of the channel; then the connected state repeats the
// handshake and the plan goes on after the reboot row. Gives up after a
// fixed number of attempts.

#include <memory>

#include "controller/controller_environment.h"
#include "controller/state.h"

namespace controller {

class ReconnectState : public IState {
 public:
  static constexpr int kMaxAttempts = 200;

  explicit ReconnectState(IController* controller);
  int Enter() override;
  int ProcessTimer() override;
  void Exit() override { timer_.reset(); }
  // Waiting for a reboot: nothing answers a stop.
  bool StopIsAnswered() const override { return false; }

  int GetAttempts() const { return attempts_; }

 private:
  void StartTimer(int ms);

  std::unique_ptr<OneShotTimer> timer_;
  int attempts_ = 0;
};

}  // namespace controller
