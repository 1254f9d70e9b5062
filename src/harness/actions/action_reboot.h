#pragma once
// Reboots the emulated machine (never the host): the request is journaled
// in DoWork, so that a machine that cannot take it fails the request, and
// the process ends in the follow-up work, once the response has gone;
// "noreboot" and "debug" both true keep it up. The Harness also uses it,
// without a request, for the halt-and-reboot interrupt.

#include "harness/action.h"

namespace harness {

class ActionReboot : public ActionNormal {
 public:
  ActionReboot(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;
  // Ends the process (as the power loss would) unless told not to reboot
  // or the request failed.
  void PostWork() override;

 private:
  bool KeepsMachineUp() const;

  bool no_reboot_ = false;
  bool debug_ = false;
  bool journaled_ = false;  // DoWork asked for the reboot
  bool refused_ = false;    // DoWork could not ask for it
};

}  // namespace harness
