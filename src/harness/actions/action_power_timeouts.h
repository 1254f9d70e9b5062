#pragma once
// The Get/Set...Timeout requests: read and set the active power scheme's AC time-outs
// (sleep, monitor, disk; Windows XP, Vista and 7 only, nothing elsewhere)
// and the session's screen-saver time-out, in seconds.
//
// A set request whose "timeout" is missing or outside 0 to a day is refused
// with status 1 and a text that says why, and changes nothing: a negative
// value would otherwise become a time-out of many years.

#include "harness/action.h"
#include "protocol/request_types.h"

namespace harness {

// The four time-outs the family reads and writes.
enum class TimeoutKind { kSleep, kMonitor, kDisk, kScreenSaver };

// Get actions: "timeout" in the response.
class ActionGetTimeout : public ActionNormal {
 public:
  ActionGetTimeout(wxEvtHandler* handler, int completion_id, int action_id, TimeoutKind kind, const char* tag);
  void DoWork() override;
  void WriteResponse(protocol::MessageData* response) override;

 private:
  TimeoutKind kind_;
  const char* tag_;
  long timeout_ = 0;
};

// Set actions: "timeout" in the request.
class ActionSetTimeout : public ActionNormal {
 public:
  ActionSetTimeout(wxEvtHandler* handler, int completion_id, int action_id, TimeoutKind kind, const char* tag);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;

  // Largest time-out a set request may carry.
  static constexpr long kMaxTimeout = 24 * 60 * 60;

 private:
  TimeoutKind kind_;
  const char* tag_;
  bool has_timeout_ = false;
  long timeout_ = 0;
};

#define VANTREL_TIMEOUT_ACTION(Name, Base, Request, Kind)                                                      \
  class Name : public Base {                                                                                  \
   public:                                                                                                    \
    Name(wxEvtHandler* handler, int completion_id)                                                            \
        : Base(handler, completion_id, protocol::request::Request, TimeoutKind::Kind, #Name "::DoWork") {}    \
  };
VANTREL_TIMEOUT_ACTION(ActionGetPowerSleepTimeout, ActionGetTimeout, kGetPowerSleepTimeout, kSleep)
VANTREL_TIMEOUT_ACTION(ActionGetPowerMonitorTimeout, ActionGetTimeout, kGetPowerMonitorTimeout, kMonitor)
VANTREL_TIMEOUT_ACTION(ActionGetPowerDiskTimeout, ActionGetTimeout, kGetPowerDiskTimeout, kDisk)
VANTREL_TIMEOUT_ACTION(ActionGetScreensaverTimeout, ActionGetTimeout, kGetScreensaverTimeout, kScreenSaver)
VANTREL_TIMEOUT_ACTION(ActionSetPowerSleepTimeout, ActionSetTimeout, kSetPowerSleepTimeout, kSleep)
VANTREL_TIMEOUT_ACTION(ActionSetPowerMonitorTimeout, ActionSetTimeout, kSetPowerMonitorTimeout, kMonitor)
VANTREL_TIMEOUT_ACTION(ActionSetPowerDiskTimeout, ActionSetTimeout, kSetPowerDiskTimeout, kDisk)
VANTREL_TIMEOUT_ACTION(ActionSetScreensaverTimeout, ActionSetTimeout, kSetScreensaverTimeout, kScreenSaver)
#undef VANTREL_TIMEOUT_ACTION

}  // namespace harness
