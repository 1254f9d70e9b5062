/*
 * Applies the dark theme if the project's configuration item asks for it, then records the theme
 * state in the stored system description. The item is looked up for the highest project id, while
 * the record goes to the project named in the run state. RecordThemeState runs whether or not the
 * theme was applied, and its failures are only logged.
 */
#include "harness/actions/action_ui_mode.h"

#include <wx/log.h>

#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/state.h"
#include "core/tables/sysinfo.h"
#include "core/xml/xml2_document.h"
#include "sysconfig/tables.h"
#include "system/dark_mode.h"
#include "system/description/sys_des_controller.h"

namespace harness {
namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

ActionSetUIMode::ActionSetUIMode(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = kActionId;
}

void ActionSetUIMode::DoWork() {
  wxLogStatus("%s: Running action", "ActionSetUIMode::DoWork");
  const int project_id = core::Project::GetMaxId();
  const int item_id = sysconfig::Sysconfig::GetId("EnableDarkMode");
  const bool enabled = sysconfig::Sysconfig::IsEnabled(item_id, project_id);
  wxLogStatus("%s: %d", "ActionSetUIMode::ApplyUIMode", enabled ? 1 : 0);
  if (enabled) sys::ApplyDarkMode();
  // Set before the recording, which has no return value, so a description that cannot be updated
  // does not change the answer.
  SetStatus(core::status::kOk);
  RecordThemeState();
}

void ActionSetUIMode::RecordThemeState() {
  static const char* const kTag = "ActionSetUIMode::DoWork";
  const int project_id = core::RunState::Load().project_id;
  std::unique_ptr<core::Xml2Document> stored = core::Sysinfo::GetDocument(project_id);
  const core::Xml2Node root = stored->XPath("/MsInfo");
  // A description that is missing or damaged is left as it is: storing the
  // edit of an empty document would wipe out what the row still holds.
  if (!stored->IsOk() || !root.IsOk()) {
    wxLogStatus("%s: no usable system description stored for project %d; theme state not recorded", kTag, project_id);
    return;
  }
  // Works from the stored root, so the new section joins what was gathered earlier. The states are
  // queried now, after any switch, and so show what took effect rather than what was asked for.
  sys::SysDesController description(root);
  description.AddDarkMode(sys::GetDarkModeStatus(), TrueFalse(sys::IsSystemDarkMode()),
                          TrueFalse(sys::IsAppsDarkMode()), TrueFalse(sys::IsAcrobatDarkMode()),
                          TrueFalse(sys::GetOfficeDarkModeStatus()));
  core::Xml2Document edited;
  // The edited text must parse before Update is reached, so a malformed result never replaces the
  // stored row. Update reports success as 0.
  if (!edited.Parse(description.GetXml(), true) || core::Sysinfo::Update(project_id, edited) != 0) {
    wxLogStatus("%s: the theme state could not be stored", kTag);
  }
}

}  // namespace harness
