/*
 * Runs the system configuration step before a run and its restore step afterwards, as two actions
 * of the same shape. Each constructor starts the status dots, and Run calls DoWork directly.
 * DoWork takes the project id from the saved run state, passes it to SystemConfigApp, sets a
 * status and then calls NotifyDone. Halt calls NotifyDone as well, so one action may report
 * completion twice.
 */
#include "harness/actions/action_system_config.h"

#include <wx/log.h>

#include "core/run_state/run_state.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "platform/text.h"
#include "protocol/request_types.h"
#include "sysconfig/apply_restore.h"
#include "sysconfig/restore_choice.h"

namespace harness {
namespace {

wxString RunningConfigurationText() {
  return platform::FromUtf8(core::Language::Translate("Running system configuration", core::Language::kEnglish,
                                                      core::Language::GetLanguage()));
}

}  // namespace

ActionRunSystemConfig::ActionRunSystemConfig(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kRunSystemConfig;
  CreateStatusTimer();
  StartStatusDots(100);
}

void ActionRunSystemConfig::DoWork() {
  wxLogStatus("%s: Running action", "ActionRunSystemConfig::DoWork");
  SetInputBlocked(true);
  const int project_id = core::RunState::Load().project_id;
  // The project's setting turns the step off, which counts as success: status 0 is set and neither
  // the dots text nor SystemConfigApp is touched.
  if (core::Settings::GetBool("no_auto_config", project_id)) {
    SetStatus(0);
  } else {
    SetDotsBaseText(RunningConfigurationText());
    sysconfig::SystemConfigApp app;
    if (app.Apply(project_id)) {
      SetStatus(core::status::kOk);
    } else {
      Fail(core::status::kSystemConfigFailed);
    }
  }
  // Comes after both branches, so a status is in place whichever way the step went.
  NotifyDone();
}

void ActionRunSystemConfig::Halt() {
  ActionNormal::Halt();
  NotifyDone();
}

ActionRestoreSystemConfig::ActionRestoreSystemConfig(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kRestoreSystemConfig;
  CreateStatusTimer();
  StartStatusDots(100);
}

void ActionRestoreSystemConfig::DoWork() {
  wxLogStatus("%s: Running action", "ActionRestoreSystemConfig::DoWork");
  SetInputBlocked(true);
  const int project_id = core::RunState::Load().project_id;
  SetDotsBaseText(RunningConfigurationText());
  // Set before the choice below, so a project that restores nothing still completes with a status.
  SetStatus(0);
  if (sysconfig::RestoresAtRunEnd(project_id)) {
    sysconfig::SystemConfigApp app;
    if (app.Restore(project_id)) Fail(core::status::kSystemConfigRestoreFailed);
  }
  NotifyDone();
}

void ActionRestoreSystemConfig::Halt() {
  ActionNormal::Halt();
  NotifyDone();
}

}  // namespace harness
