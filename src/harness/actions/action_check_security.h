#pragma once
// "security": compares the digest of every file listed for the
// scenario in table scenario_hash with the stored digest, and stops at the
// first file that is missing, unreadable or different (1010, the file named
// in the log). A row with an empty stored digest is passed over. A request
// that names no scenario, or one the scenario table does not hold, fails
// with 1010 too: nothing was checked.

#include "harness/actions/workload_file_action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionCheckSecurity : public WorkloadFileAction {
 public:
  static constexpr int kActionId = protocol::request::kCheckSecurity;
  ActionCheckSecurity(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
};

}  // namespace harness
