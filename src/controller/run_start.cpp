// The run's data at its start, at a start of the program and at its end
// (run_owner.h).

#include <wx/log.h>

#include "controller/autostart.h"
#include "controller/machine_restore.h"
#include "controller/run_owner.h"
#include "controller/run_report.h"
#include "controller/run_totals.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "sysconfig/tables.h"

namespace controller {

using Key = core::RunState::Key;

int CreateRunProject(int settings_project_id) {
  const int id =
      core::CreateProject("", core::Settings::GetInt("iteration_count", settings_project_id), "", false, false);
  core::RunState run;
  run.project_id = id;
  run.status = core::kStatusUnknown;
  run.Save({Key::kProjectId, Key::kStatus});
  core::Settings::CopyDefaults(id);
  sysconfig::CopySysconfigTemplates(id);
  return id;
}

void FillRunProject(int project_id, const std::string& name, const std::vector<std::string>& scenarios,
                    const char* log_tag) {
  core::Project::SetScenarioList(project_id, scenarios);
  core::Project::SetName(project_id, name);
  const int iterations = core::Settings::GetInt("iteration_count", project_id);
  core::Project::SetIterations(project_id, iterations);
  if (core::Settings::GetBool("power_test", project_id)) core::Project::SetEnergyTest(project_id, true);
  const bool conditioning = core::Settings::GetBool("conditioning_run", project_id);
  core::RunState run;
  run.current_iteration = conditioning ? 0 : 1;
  run.Save({Key::kCurrentIteration});

  std::vector<int> scripts;
  for (const std::string& abbreviation : core::Project::GetScenarioList(project_id)) {
    scripts.push_back(core::Scenario::GetScriptCount(core::Scenario::GetIdByAbbr(abbreviation)));
  }
  int total = TotalScriptRuns(conditioning, iterations, scripts);
  if (total <= 0) {
    wxLogWarning("%s: unable to get total number of scripts from aggregation file", log_tag);
    total = 1;
  }
  core::Settings::SetInt("total_scripts", total, project_id);
  run.script_count = 0;
  run.project_progress = 0.0;
  run.first_run = 1;
  run.Save({Key::kScriptCount, Key::kProjectProgress, Key::kFirstRun});
}

int PrepareNewRun(const std::string& name, const std::vector<std::string>& scenarios) {
  const int id = CreateRunProject(0);
  if (id < 0) return -1;
  FillRunProject(id, name, scenarios, "controller::PrepareNewRun");
  return id;
}

PickedUpRun PickUpRun() {
  const core::RunState run = core::RunState::Load();
  PickedUpRun picked;
  if (run.status == core::kStatusNewRun) return picked;
  picked.project_id = run.project_id;
  if (run.status == core::kStatusCompleted) {
    picked.start = RunStart::kFinished;
    FinishDueReport(run.project_id);
    return picked;
  }
  if (run.status == core::kStatusUnknown) {
    // The machine restarted while the run was going, without a planned reboot.
    const core::ErrorMessageTable texts;
    core::Project::SetError(run.project_id, core::status::kUnexpectedReboot,
                            texts.GetText(core::status::kUnexpectedReboot));
  }
  core::RunState::SaveStatus(core::kStatusUnknown);
  picked.start = RunStart::kResume;
  return picked;
}

void ResetRunState() {
  if (!PutMachineBack(core::RunState::Load().project_id)) {
    // The run stays, and so does the value that starts the program at the
    // next boot: that start ends the run again and tries once more.
    wxLogError("%s: keeping the run until the machine is put back", "controller::ResetRunState");
    return;
  }
  RemoveAutostart();
  core::RunState::Reset();
  core::Settings::ResetToDefaults();
  sysconfig::Sysconfig::ResetStatusFromPriority();
}

}  // namespace controller
