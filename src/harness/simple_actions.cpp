/*
 * Carries out the requests that need little or no work of their own. Each constructor sets the
 * action id, DoWork does the job and sets the status, and WriteResponse adds a result where there
 * is one. Results pass between these steps in members, so ReadRequest has to come before DoWork,
 * and DoWork before WriteResponse.
 */
#include "harness/simple_actions.h"

#include <wx/log.h>

#include <cstdint>

#include "core/tables/benchmark.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "system/security_state.h"

namespace harness {

ActionCheckpoint::ActionCheckpoint(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = 4110;
}

void ActionCheckpoint::DoWork() {
  wxLogStatus("%s: Running action", "ActionCheckpoint::DoWork");
  SetStatus(0);
}

ActionDefault::ActionDefault(wxEvtHandler* handler, int completion_id, int request_type)
    : ActionNormal(handler, completion_id) {
  // One class serves several request types, so the id comes from the caller.
  action_id_ = request_type;
}

void ActionDefault::DoWork() {
  wxLogStatus("%s: Running action", "ActionDefault::DoWork");
  SetStatus(0);
}

ActionInvalid::ActionInvalid(wxEvtHandler* handler, int completion_id, int request_type)
    : ActionNormal(handler, completion_id) {
  action_id_ = request_type;
}

void ActionInvalid::DoWork() {
  wxLogStatus("%s: Running action", "ActionInvalid::DoWork");
  // The status alone marks the refusal; the message is the text that goes with it.
  SetStatus(kStatus);
  SetErrorMessage(kMessage);
}

ActionSetSystemTime::ActionSetSystemTime(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = 4120;
}

void ActionSetSystemTime::ReadRequest(const MessageData& request) {
  // The order must match the indexes DoWork reads: the day of the week stands before the day.
  static const char* const kNames[8] = {"year", "month", "dayofweek", "day",
                                        "hour", "minute", "second",   "milliseconds"};
  for (int i = 0; i < 8; ++i) {
    // Starts at 0 for each name, so a missing value does not inherit the one before it. The cast
    // below wraps instead of refusing: 65537 becomes 1 and -1 becomes 65535.
    int value = 0;
    request.GetInt(kNames[i], &value);  // a non-numeric text keeps its leading number
    // The system's date-and-time record holds 16-bit fields.
    values_[i] = static_cast<uint16_t>(value);
  }
}

void ActionSetSystemTime::DoWork() {
  wxLogStatus("%s: Running action", "ActionSetSystemTime::DoWork");
  platform::MachineTime time;
  time.year = values_[0];
  time.month = values_[1];
  time.day_of_week = values_[2];
  time.day = values_[3];
  time.hour = values_[4];
  time.minute = values_[5];
  time.second = values_[6];
  time.milliseconds = values_[7];
  // Ranges are not checked here; a time that cannot be set comes back as a failed status.
  platform::Status set = platform::SetMachineTime(time);
  if (!set.ok()) {
    // The reason goes to the log alone; the response carries just status 1.
    wxLogError("%s: %s", "ActionSetSystemTime::DoWork", platform::FromUtf8(set.message()));
    SetStatus(1);
    return;
  }
  SetStatus(0);
}

ActionAdminCheck::ActionAdminCheck(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = 4121;
}

void ActionAdminCheck::DoWork() {
  wxLogStatus("%s: Running action", "ActionAdminCheck::DoWork");
  // Kept in a member for WriteResponse; a "no" is still a successful check, so the status is 0
  // either way.
  admin_ = sys::IsRunAsAdministrator();
  SetStatus(0);
}

void ActionAdminCheck::WriteResponse(MessageData* response) {
  // The base class writes its part first, then the action adds its own field.
  Action::WriteResponse(response);
  response->SetBool("admin", admin_);
}

ActionGetVersion::ActionGetVersion(wxEvtHandler* handler, int completion_id) : ActionNormal(handler, completion_id) {
  action_id_ = 4122;
}

void ActionGetVersion::DoWork() {
  wxLogStatus("%s: Running action", "ActionGetVersion::DoWork");
  // A missing key gives an empty version and still status 0.
  version_ = platform::FromUtf8(core::Benchmark::GetValue("version"));
  SetStatus(0);
}

void ActionGetVersion::WriteResponse(MessageData* response) {
  Action::WriteResponse(response);
  response->SetString("version", version_);
}

// Keeps the pointer and not a copy, so planned_class must outlive the action, as a string literal
// does.
ActionUnavailable::ActionUnavailable(wxEvtHandler* handler, int completion_id, int request_type,
                                     const char* planned_class)
    : ActionNormal(handler, completion_id), planned_class_(planned_class) {
  action_id_ = request_type;
}

void ActionUnavailable::DoWork() {
  wxLogStatus("%s: Running action", "ActionUnavailable::DoWork");
  SetStatus(kStatus);
  SetErrorMessage(wxString::Format("%s is not available in this build", planned_class_));
  wxLogError("%s: %s is not available in this build", "ActionUnavailable::DoWork", planned_class_);
}

}  // namespace harness
