#include "controller/run_owner.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <chrono>

#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/state_support.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "core/texts/message_codes.h"
#include "harness/harness_connection.h"

namespace controller {

int PrepareNewRun(const std::string& project_name, const std::vector<std::string>& scenarios) {
  std::string list;
  for (const std::string& abbreviation : scenarios) list += (list.empty() ? "" : ",") + abbreviation;
  const int iterations = core::Settings::GetInt("iteration_count");
  const int project_id = core::CreateProject(project_name, iterations, list, false, false);
  if (project_id < 0 || core::Settings::CopyDefaults(project_id) != 0) return -1;
  const bool conditioning = core::Settings::GetBool("conditioning_run", project_id);
  int scripts = 0;
  for (const std::string& abbreviation : scenarios) {
    scripts += core::Scenario::GetScriptCount(core::Scenario::GetIdByAbbr(abbreviation));
  }
  core::Settings::SetInt("total_scripts", scripts * (iterations + (conditioning ? 1 : 0)), project_id);
  if (core::State::Reset() != 0) return -1;
  core::State::SetInt("project_id", project_id);
  core::State::SetInt("current_iteration", conditioning ? 0 : 1);
  core::State::SetInt("retry_count", 0);
  core::State::SetInt("last_checkpoint", -1);
  core::State::SetInt("script_count", 0);
  core::State::SetInt("first_run", 1);
  core::State::SetInt("is_iteration", 0);
  core::State::SetInt("reboot_count", 0);
  core::State::SetDouble("project_progress", 0.0);
  core::State::SetStatus(core::kStatusUnknown);
  return project_id;
}

RunStart PickUpRun() {
  const int status = core::State::GetStatus();
  if (status == core::kStatusNewRun) return RunStart::kNewRun;
  if (status == core::kStatusCompleted) return RunStart::kFinished;
  if (status == core::kStatusUnknown) {
    // The machine restarted without a planned reboot.
    core::Project::SetError(CurrentProjectId(), core::status::kUnexpectedReboot, std::string());
  }
  core::State::SetStatus(core::kStatusUnknown);
  return RunStart::kResume;
}

RunOwner::RunOwner(std::unique_ptr<ControllerEnvironment> environment)
    : controller_(std::make_unique<Controller>(this, std::move(environment))) {
  Bind(EVT_STATE_CHANGED, [this](StateChangedEvent& event) { states_.push_back(event.GetState()); });
  Bind(EVT_CONTROLLER_DONE, [this](ControllerDoneEvent& event) { result_ = event.GetResult(); });
}

RunOwner::~RunOwner() {
  controller_.reset();
  harness_.reset();
}

bool RunOwner::Start() {
  controller_->DeleteStates();
  harness_.reset();
  // The controller connects its end when the run starts.
  harness::HarnessConnection connection = harness::ConnectNewHarness(controller_.get(), false);
  harness_ = std::move(connection.harness);
  controller_->SetChannel(connection.controller_end.release());
  controller_->Init();
  return controller_->Run();
}

int RunOwner::RunToEnd(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (result_ == 0) {
    if (timeout_ms > 0 && std::chrono::steady_clock::now() >= deadline) return 0;
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop != nullptr) loop->DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
  }
  return result_;
}

}  // namespace controller
