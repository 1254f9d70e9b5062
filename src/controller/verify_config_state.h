#pragma once
// Before a battery run starts, checks the machine's configuration (wireless
// connection; on a battery run the batteries' charge and health and whether
// the mains power was unplugged too early) and shows the result in the
// verification window, refreshing it every 10 seconds until the user
// continues (running state) or cancels (cancel state).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller/controller_environment.h"
#include "controller/state.h"
#include "protocol/message_data.h"

namespace controller {

class VerifyConfigState;

struct VerificationStep {
  std::string title;
  int (VerifyConfigState::*operation)();
  VerifyConfigState* state;
};
using VerificationStepList = std::vector<VerificationStep>;

class VerifyConfigState : public IState {
 public:
  explicit VerifyConfigState(IController* controller);
  ~VerifyConfigState() override;

  int Enter() override;
  int ProcessMessage() override;
  int ProcessTimer() override;
  int DialogExit() override;
  void Leave() override;
  void Exit() override;
  // Only an outstanding request brings an answer to the stop; while the
  // dialog merely waits for the user or its refresh, the stop ends the run.
  bool StopIsAnswered() const override { return awaited_request_ != 0; }

  int RunSteps();
  int NextStep();
  int DoWireless();
  int DoBattery();

  VerifyView* GetDialog() { return dialog_.get(); }

 private:
  int CallCurrentStep();
  int ProcessBatteryCondition(const protocol::MessageData& response);
  int ProcessWireless(const protocol::MessageData& response);
  void CloseDialog();

  std::unique_ptr<VerifyView> dialog_;
  std::unique_ptr<OneShotTimer> refresh_timer_;
  std::map<std::string, VerificationStepList> step_lists_;
  size_t current_step_ = 0;
  int awaited_request_ = 0;  // the request sent and not yet answered; 0 for none
  std::string key_;
};

}  // namespace controller
