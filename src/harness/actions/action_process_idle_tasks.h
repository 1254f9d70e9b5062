#pragma once
// "processidletasks": lets Windows run its pending idle tasks before a
// measurement, with display dimming off: DisableDimming.exe, the pre-idle
// wait, "rundll32.exe advapi32.dll,ProcessIdleTasks" (asynchronously; its end
// drives the action on), EnableDimming.exe, the post-idle wait. Only when the
// project's "process_idle_task" is on. Timers and the process end run on the
// GUI thread; the action completes itself.

#include <memory>

#include "harness/action.h"
#include "platform/child_process.h"

namespace harness {

class ActionProcessIdleTasks : public ActionNormal {
 public:
  ActionProcessIdleTasks(wxEvtHandler* handler, int completion_id);
  ~ActionProcessIdleTasks() override;
  void ReadRequest(const protocol::MessageData& request) override;
  void WriteResponse(protocol::MessageData* response) override;
  void Run() override { DoWork(); }
  void Halt() override;
  void DoWork() override;

  static constexpr int kPreIdleTimerId = 5050;
  static constexpr int kPostIdleTimerId = 5051;

 private:
  void StartIdleTasks();
  void OnPreIdle(wxTimerEvent& event);
  void OnPostIdle(wxTimerEvent& event);
  void OnProcessEnd(int exit_code);
  void RunEnableDimming();
  void Finish();
  wxString Translated(const char* english) const;

  long pre_idle_ = 0;
  long post_idle_ = 0;
  int process_id_ = 0;
  bool finished_ = false;
  std::unique_ptr<wxTimer> pre_idle_timer_;
  std::unique_ptr<wxTimer> post_idle_timer_;
  std::unique_ptr<platform::ChildProcess> idle_process_;
};

}  // namespace harness
