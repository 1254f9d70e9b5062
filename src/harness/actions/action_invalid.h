#pragma once
// The answer to any request type without an action: refused with
// kInvalidMessageId and a text of its own.
#include "harness/action.h"

namespace harness {

class ActionInvalid : public ActionNormal {
 public:
  static constexpr int kStatus = core::status::kInvalidMessageId;
  static constexpr const char* kMessage = "Invalid message id, actionfactory cannot create action";

  ActionInvalid(wxEvtHandler* handler, int completion_id, int request_type);
  void DoWork() override;
};

}  // namespace harness
