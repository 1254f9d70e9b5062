#pragma once
// A run-plan checkpoint: nothing to do, always succeeds.
#include "harness/action.h"

namespace harness {

class ActionCheckpoint : public ActionNormal {
 public:
  ActionCheckpoint(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
};

}  // namespace harness
