/*
 * Copies eight numbers from the request into an array and hands them to the platform clock as one
 * time record. ReadRequest has to run before DoWork, because values_ is all that passes between
 * them. The array follows the order of kNames, so index 2 is the day of the week and index 3 the
 * day.
 */
#include "harness/actions/action_set_system_time.h"

#include <wx/log.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace harness {

ActionSetSystemTime::ActionSetSystemTime(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kSetSystemTime;
}

void ActionSetSystemTime::ReadRequest(const protocol::MessageData& request) {
  static const char* const kNames[8] = {"year", "month",  "dayofweek", "day",
                                        "hour", "minute", "second",    "milliseconds"};
  for (int i = 0; i < 8; ++i) {
    // Starts at 0 on each pass, so a missing field cannot inherit the one before it. The cast
    // below keeps the low 16 bits: -1 is stored as 65535.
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
  platform::Status set = platform::SetMachineTime(time);
  if (!set.ok()) {
    wxLogError("%s: %s", "ActionSetSystemTime::DoWork", platform::FromUtf8(set.message()));
    SetStatus(core::status::kFailed);
    return;
  }
  SetStatus(core::status::kOk);
}

}  // namespace harness
