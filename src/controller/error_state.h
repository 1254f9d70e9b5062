#pragma once
// Takes over once a failure is recorded on the project: runs the fatal plan
// (harness and controller failures, codes 1000 to 2999) or the error plan
// (every other code), and on the plan's "retry" row decides whether to retry
// from the last checkpoint, switch to the fatal plan or end the run.

#include <string>

#include "controller/state.h"
#include "protocol/message_data.h"

namespace controller {

class ErrorState : public IState {
 public:
  explicit ErrorState(IController* controller);

  int Enter() override;
  int ProcessMessage() override;
  void Leave() override;
  void Exit() override;
  int AwaitedRequestType() const override { return awaited_request_; }

  int Next();
  int CreateMessageData();
  int DoRetry();

 private:
  int SwitchToFatalPlan();
  // The user's stop came before or during the retry decision: no retry,
  // error 2012 with its text, and the fatal plan puts the machine back.
  // 0 when there was no stop.
  int EndAsUserStopIfAsked(const char* tag);
  bool retry_dialog_shown_ = false;

  bool fatal_ = false;
  int plan_row_ = 0;
  int awaited_request_ = 0;
};

}  // namespace controller
