#pragma once
// GetPowerState: the power state (charge ratio, on mains, has a battery),
// optionally waiting until the machine runs on battery; and
// GetBatteryCondition: the condition of every battery.

#include <memory>

#include "harness/action.h"
#include "system/battery_info.h"

namespace harness {

class ActionGetPowerState : public ActionNormal {
 public:
  ActionGetPowerState(wxEvtHandler* handler, int completion_id);
  ~ActionGetPowerState() override;
  void ReadRequest(const protocol::MessageData& request) override;
  void WriteResponse(protocol::MessageData* response) override;
  // With "waitforunplug", polls once a second until the machine runs on
  // battery, and completes then.
  void Run() override;
  void DoWork() override;
  // Besides the base halt, ends a wait for the unplug: an unplug that will
  // never come (a machine without battery) must not keep the run forever.
  void Halt() override;

  static constexpr int kPollTimerId = 1001;

 private:
  void StartPoll();
  void StopPoll();
  void OnTimerDone(wxTimerEvent& event);

  std::unique_ptr<wxTimer> poll_timer_;
  double percent_ = 0.0;
  bool on_ac_ = false;
  bool has_battery_ = false;
  bool wait_for_unplug_ = false;
  bool done_ = false;
};

class ActionGetBatteryCondition : public ActionNormal {
 public:
  ActionGetBatteryCondition(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData&) override {}
  void WriteResponse(protocol::MessageData* response) override;
  void Run() override { DoWork(); }
  void DoWork() override;

 private:
  std::unique_ptr<sys::BatteryInfo> battery_;
};

}  // namespace harness
