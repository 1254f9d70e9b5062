#pragma once
// Reboots the emulated machine (never the host): the request is journaled
// in DoWork, so that a machine that cannot take it fails the request, and
// the process ends in the follow-up work, once the response has gone;
// "noreboot" and "debug" both true keep it up, and so does a stop the user
// asked for by a signal (the request is answered as halted then). The
// Harness also uses it, without a request, for the halt-and-reboot
// interrupt.

#include "harness/action.h"

namespace harness {

class ActionReboot : public ActionNormal {
 public:
  ActionReboot(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;
  void WriteResponse(protocol::MessageData* response) override;
  // Ends the process (as the power loss would) unless told not to reboot
  // or the request failed.
  void PostWork() override;

 private:
  bool KeepsMachineUp() const;
  // Whether the user has asked to stop by a signal.
  bool StopRequested() const;
  void YieldToStop(const char* tag);

  bool no_reboot_ = false;
  bool debug_ = false;
  bool journaled_ = false;  // DoWork asked for the reboot
  bool refused_ = false;    // DoWork could not ask for it
  bool stopped_ = false;    // the user's stop won over the reboot
};

}  // namespace harness
