#pragma once
// Stands in for an action class this build does not have yet. It always
// fails with kUnknownHarnessError and a message naming the missing class,
// so a run can never take it for success.
#include "harness/action.h"

namespace harness {

class ActionUnavailable : public ActionNormal {
 public:
  static constexpr int kStatus = core::status::kUnknownHarnessError;

  ActionUnavailable(wxEvtHandler* handler, int completion_id, int request_type, const char* planned_class);
  void DoWork() override;
  const char* GetPlannedClass() const { return planned_class_; }

 private:
  const char* planned_class_;
};

}  // namespace harness
