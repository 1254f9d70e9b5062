/*
 * Serves the time-out requests with one get class and one set class; the TimeoutKind passed to the
 * constructor picks the backend. The screen saver goes through the platform calls, the other kinds
 * through sys::PowerScheme. A set request is parsed in ReadRequest but judged in DoWork, where a
 * failure can carry its message.
 */
#include "harness/actions/action_power_timeouts.h"

#include <wx/log.h>

#include "core/texts/message_codes.h"
#include "platform/machine_settings.h"
#include "system/power_scheme_timeouts.h"

namespace harness {

ActionGetTimeout::ActionGetTimeout(wxEvtHandler* handler, int completion_id, int action_id, TimeoutKind kind,
                                   const char* tag)
    : ActionNormal(handler, completion_id), kind_(kind), tag_(tag) {
  action_id_ = action_id;
}

void ActionGetTimeout::DoWork() {
  wxLogStatus("%s: Running action", tag_);
  if (kind_ == TimeoutKind::kScreenSaver) {
    int seconds = 0;
    platform::GetScreenSaverTimeout(&seconds);
    timeout_ = seconds;
  } else {
    sys::PowerScheme scheme;
    scheme.Get();
    timeout_ = kind_ == TimeoutKind::kSleep     ? scheme.GetIdleTimeout()
               : kind_ == TimeoutKind::kMonitor ? scheme.GetMonitorTimeout()
                                                : scheme.GetDiskTimeout();
  }
  SetStatus(0);
}

void ActionGetTimeout::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetLong("timeout", timeout_);
}

ActionSetTimeout::ActionSetTimeout(wxEvtHandler* handler, int completion_id, int action_id, TimeoutKind kind,
                                   const char* tag)
    : ActionNormal(handler, completion_id), kind_(kind), tag_(tag) {
  action_id_ = action_id;
}

void ActionSetTimeout::ReadRequest(const protocol::MessageData& request) {
  wxString text;
  // ToLong accepts only text that is a number throughout: " 600 " is trimmed and gives 600, while
  // "10m" leaves has_timeout_ false.
  has_timeout_ = request.GetString("timeout", &text) && text.Trim().Trim(false).ToLong(&timeout_);
}

void ActionSetTimeout::DoWork() {
  wxLogStatus("%s: Running action", tag_);
  // Both ends are allowed: 0 and 86400 pass, 86401 is refused. The check also keeps the narrowing
  // casts below from changing the value.
  if (!has_timeout_ || timeout_ < 0 || timeout_ > kMaxTimeout) {
    Fail(core::status::kFailed,
         has_timeout_ ? wxString::Format("The time-out %ld is outside 0 to %ld seconds", timeout_, kMaxTimeout)
                      : wxString("The request carries no time-out"));
    wxLogWarning("%s: %s", tag_, GetErrorMessage());
    return;
  }
  if (kind_ == TimeoutKind::kScreenSaver) {
    platform::SetScreenSaverTimeout(static_cast<int>(timeout_));
  } else {
    sys::PowerScheme scheme;
    // Get comes before the setter so that the scheme holds its current values when Set runs; just
    // one of the three setters is called.
    scheme.Get();
    const int32_t seconds = static_cast<int32_t>(timeout_);
    if (kind_ == TimeoutKind::kSleep) scheme.SetIdleTimeout(seconds);
    if (kind_ == TimeoutKind::kMonitor) scheme.SetMonitorTimeout(seconds);
    if (kind_ == TimeoutKind::kDisk) scheme.SetDiskTimeout(seconds);
    scheme.Set();
  }
  SetStatus(0);
}

}  // namespace harness
