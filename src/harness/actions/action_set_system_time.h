#pragma once
// Sets the emulated machine's clock (never the host's) from "year",
// "month", "dayofweek", "day", "hour", "minute", "second" and
// "milliseconds", taken as UTC; 0 for a missing value. A time the machine
// refuses answers kFailed without text.
#include "harness/action.h"

namespace harness {

class ActionSetSystemTime : public ActionNormal {
 public:
  ActionSetSystemTime(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;

 private:
  // year, month, day of week, day, hour, minute, second, milliseconds
  int values_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

}  // namespace harness
