#pragma once
// "encrypt": puts the protected form back for every file that is
// decrypted, whatever its scenario, removing the plaintext it replaces. A
// program file still running is ended first. The request's scenario only
// names what is shown: the work does not depend on it, so an unknown one
// still protects every file. Only a failed first query fails (1030).

#include "harness/actions/workload_file_action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionEncrypt : public WorkloadFileAction {
 public:
  static constexpr int kActionId = protocol::request::kEncrypt;
  ActionEncrypt(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
};

}  // namespace harness
