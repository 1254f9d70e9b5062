#pragma once
// The small actions that need nothing beyond the framework: checkpoint,
// plan markers, refusal of unknown requests, the machine's clock, the
// administrator check and the benchmark's version.

#include "harness/action.h"

namespace harness {

// 4110: a run-plan checkpoint; always succeeds.
class ActionCheckpoint : public ActionNormal {
 public:
  ActionCheckpoint(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
};

// 4137, 4138, 4140: plan markers that need no work; always succeed.
class ActionDefault : public ActionNormal {
 public:
  ActionDefault(wxEvtHandler* handler, int completion_id, int request_type);
  void DoWork() override;
};

// Any request type without an action: answers 2002.
class ActionInvalid : public ActionNormal {
 public:
  static constexpr int kStatus = 2002;
  static constexpr const char* kMessage = "Invalid message id, actionfactory cannot create action";

  ActionInvalid(wxEvtHandler* handler, int completion_id, int request_type);
  void DoWork() override;
};

// 4120: sets the emulated machine's clock (never the host's) from "year",
// "month", "dayofweek", "day", "hour", "minute", "second" and
// "milliseconds", taken as UTC; 0 for a missing value. A time the machine
// refuses answers 1 without text.
class ActionSetSystemTime : public ActionNormal {
 public:
  ActionSetSystemTime(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const MessageData& request) override;
  void DoWork() override;

 private:
  // year, month, day of week, day, hour, minute, second, milliseconds
  int values_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// 4121: "admin" = whether the program runs with administrator rights.
class ActionAdminCheck : public ActionNormal {
 public:
  ActionAdminCheck(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  void WriteResponse(MessageData* response) override;

 private:
  bool admin_ = false;
};

// 4122: "version" = the benchmark's version from table benchmark (empty
// when the key is missing).
class ActionGetVersion : public ActionNormal {
 public:
  ActionGetVersion(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  void WriteResponse(MessageData* response) override;

 private:
  wxString version_;
};

// Stands in for an action class this build does not have yet. It always
// fails with 1000 and a message naming the missing class, so a run can
// never take it for success.
class ActionUnavailable : public ActionNormal {
 public:
  static constexpr int kStatus = 1000;

  ActionUnavailable(wxEvtHandler* handler, int completion_id, int request_type, const char* planned_class);
  void DoWork() override;
  const char* GetPlannedClass() const { return planned_class_; }

 private:
  const char* planned_class_;
};

}  // namespace harness
