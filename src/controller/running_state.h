#pragma once
// Walks the run plan: takes the plan rows one after another, sends each
// row's request and decides from its response whether to take the next row,
// repeat an iteration, reconnect after a reboot, check the system
// description, move to the battery state or hand the run to the error state.
// Its place is kept only in the run-state keys, so that a run resumes at the
// right row after a restart of the program.

#include <memory>

#include "controller/controller_environment.h"
#include "controller/state.h"
#include "protocol/message_data.h"

namespace controller {

// Reboots one run may ask for; beyond it the run ends on the fatal path, so
// that no plan can make the machine reboot for ever.
constexpr int kMaxRebootsPerRun = 32;

class RunningState : public IState {
 public:
  explicit RunningState(IController* controller);

  int Enter() override;
  int ProcessMessage() override;
  int ProcessTimer() override;
  void Exit() override;
  int AwaitedRequestType() const override;

  int Next();
  // Builds and sends the request of one plan row (kStay when sent).
  int CreateMessageData(int row_id);
  // Records the tolerated failure once the machine did not shut down.
  void RecordShutdownTimeout();

 private:
  int ProcessErrorReply(const protocol::MessageData& response, int status);
  int CheckSystemInformation(const protocol::MessageData& response);
  // Moves to the next iteration or out of them; false when that could not
  // be stored.
  bool IterationLoop(std::string* reason);
  // A write the run's progress depends on failed: logged and recorded on
  // the project; the state to go to.
  int PlaceNotStored(const char* tag, const std::string& reason);
  // A read the run's progress depends on failed (read twice): the same.
  int PlaceNotRead(const char* tag);
  int PlaceLost(const char* tag, const std::string& text);
  int BatteryDecision();

  std::unique_ptr<protocol::MessageData> current_request_;
  std::unique_ptr<OneShotTimer> shutdown_timer_;
  int tolerated_status_ = 0;
};

}  // namespace controller
