#pragma once
// The plan markers that need no work (iteration begin and end, retry):
// always succeed, answering under the request's own type.
#include "harness/action.h"

namespace harness {

class ActionDefault : public ActionNormal {
 public:
  ActionDefault(wxEvtHandler* handler, int completion_id, int request_type);
  void DoWork() override;
};

}  // namespace harness
