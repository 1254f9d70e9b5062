#pragma once
// A battery run must measure on battery power: this state asks the Harness
// for the power state and, when the machine is on mains power during system
// conditioning or the first iteration, runs "Unplug.bat", shows the unplug
// window and waits (a request the harness answers once the power is
// unplugged) before the plan goes on. Mains power later, or a battery run
// without a battery, is an error.

#include <memory>

#include "controller/controller_environment.h"
#include "controller/state.h"
#include "protocol/message_data.h"

namespace controller {

class BatteryState : public IState {
 public:
  explicit BatteryState(IController* controller);
  ~BatteryState() override;

  int Enter() override;
  int ProcessMessage() override;
  int DialogExit() override;
  void Leave() override;
  void Exit() override;
  // While the unplug window waits, only an unplug answers.
  bool StopIsAnswered() const override { return !unplug_dialog_; }

  int SendBatteryStatusMessage(bool wait_for_unplug);
  int ProcessBatteryMessage(const protocol::MessageData& response);

 private:
  void ShowUnplugDialog();

  std::unique_ptr<ModelessDialog> unplug_dialog_;
};

}  // namespace controller
