#pragma once
// "admin" = whether the program runs with administrator rights.
#include "harness/action.h"

namespace harness {

class ActionAdminCheck : public ActionNormal {
 public:
  ActionAdminCheck(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  void WriteResponse(protocol::MessageData* response) override;

 private:
  bool admin_ = false;
};

}  // namespace harness
