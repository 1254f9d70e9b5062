#pragma once
// Reboots the emulated machine (never the host) in its follow-up work, once
// the response has gone; "noreboot" and "debug" both true keep it up. The
// Harness also uses it, without a request, for the halt-and-reboot interrupt.

#include "harness/action.h"

namespace harness {

class ActionReboot : public ActionNormal {
 public:
  ActionReboot(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;
  // Ends the process (as the power loss would) unless told not to reboot.
  void PostWork() override;

 private:
  bool no_reboot_ = false;
  bool debug_ = false;
};

}  // namespace harness
