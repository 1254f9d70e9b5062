#pragma once
// "version" = the benchmark's version from table benchmark (empty when
// the key is missing).
#include "harness/action.h"

namespace harness {

class ActionGetVersion : public ActionNormal {
 public:
  ActionGetVersion(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  void WriteResponse(protocol::MessageData* response) override;

 private:
  wxString version_;
};

}  // namespace harness
