#pragma once
// Succeeds at once on its worker thread and echoes "waittime" and
// "measuretime"; the idle period itself is timed by the controller.
#include "harness/action.h"

namespace harness {

class ActionIdle : public ActionThread {
 public:
  ActionIdle(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;
  void WriteResponse(protocol::MessageData* response) override;

 private:
  long wait_time_ = 0;
  long measure_time_ = 0;
};

}  // namespace harness
