#pragma once
// The scenario request: runs the workload scripts of one section of one scenario and
// answers when they have all ended. Before the first script starts it
// configures the logger library and the power meter server library with the
// run identifiers, so that the scripts' timings and energy land under this
// run. Scripts start in the database's order; background and concurrent
// scripts run alongside the following ones. A clean script end that comes
// before the scenario's calibrated time has passed pads the scenario with an
// idle pause up to that time. The first script that ends badly fails the
// request and every script still running is killed with everything it
// started; so does the time-out.
//
// Run only starts the work; completion comes from process ends and timers,
// all handled on the GUI thread. Once halted or completed, a late process
// end or pause timer changes nothing and launches nothing.

#include <wx/process.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>

#include "core/texts/message_codes.h"
#include "core/timing_library/logger.h"
#include "harness/action.h"
#include "harness/power_meter.h"
#include "platform/child_process.h"
#include "platform/environment.h"
#include "platform/system_stopwatch.h"
#include "protocol/request_types.h"

namespace harness {

class ActionRunScenario : public ActionNormal {
 public:
  static constexpr int kActionId = protocol::request::kRunScenario;
  static constexpr int kScenarioTimeoutTimerId = 6001;
  static constexpr int kPauseTimerId = 6002;
  // The section run when the request names none.
  static constexpr const char* kDefaultSection = "scenario_script";
  static constexpr const char* kTimeoutMultiplierVariable = platform::env::kBenchmarkTimeoutMult;
  static constexpr const char* kDatabasePath = "%BENCHMARK_DIR%/Config/Vantrel25.db";

  // Loads both libraries.
  ActionRunScenario(wxEvtHandler* handler, int completion_id);
  // The Harness halts a running action before deleting it; a script still
  // running here all the same is killed with what it started.
  ~ActionRunScenario() override;

  void ReadRequest(const protocol::MessageData& request) override;
  // Adds "name", "scriptcount" and "projectprogress".
  void WriteResponse(protocol::MessageData* response) override;
  // Only starts the work.
  void Run() override;
  void DoWork() override;
  // The ordinary halt, then every script killed, then the completion.
  void Halt() override;
  // Stops the time-out, then completes (once).
  void NotifyDone() override;

  // Kills every script still running with everything it started (its
  // process group) and forgets them all; answers how many kills failed.
  int KillAll();

 private:
  // One running script: its id in the scenario tables and its process. The
  // pause's placeholder has no process started.
  struct Script {
    int script_id = 0;
    std::unique_ptr<platform::ChildProcess> process;
  };
  using ScriptMap = std::map<int, Script>;

  static constexpr int kPausePlaceholderKey = -1;

  // Starts the next scripts (the section's first with `first`): the number
  // launched, 0 when there was nothing left, -1 on a failure.
  int Launch(bool first);
  void Continue();
  void StartPause(long idle_ms);
  // Fails with the code and its text, then completes.
  void FailAndComplete(int code);
  // Fails with 1001, its text and why the script could not be started.
  void FailLaunch();

  void OnProcessExit(wxProcessEvent& event);
  void OnScenarioTimeout(wxTimerEvent& event);
  void OnPauseTimer(wxTimerEvent& event);

  bool IsOver() const { return IsHalted() || completed_; }

  int script_count_ = 0;
  int scenario_id_ = 0;
  double progress_delta_ = 0.0;
  double project_progress_ = 0.0;
  std::string section_ = kDefaultSection;
  std::string wireless_ip_address_;
  ScriptMap foreground_;
  ScriptMap background_;
  double idle_multiplier_ = 1.0;
  wxTimer scenario_timer_;
  std::unique_ptr<wxTimer> pause_timer_;
  core::Logger logger_;
  PowerMeter power_meter_;
  platform::SystemStopwatch stopwatch_;
  // The last launched script; the next launch continues after it.
  int cursor_ = 0;
  // The script that could not be started, and why (for the 1001 text).
  std::string launch_failure_;
  bool completed_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace harness
