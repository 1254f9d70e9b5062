#pragma once
// Requests that act on the machine as a whole: reboot, off, sleep and idle.
// Reboot, off and sleep must answer before the machine goes down, so their
// DoWork only reports and succeeds; the real work is their PostWork, which
// the Harness calls after the response has gone, with the channel closed.
// A failure there is only logged. All of it acts on the emulated machine's
// power (the power journal), never on the host.

#include "harness/action.h"

namespace harness {

// 4097. "noreboot" and "debug" both true keep the machine up.
class ActionReboot : public ActionNormal {
 public:
  ActionReboot(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const MessageData& request) override;
  void DoWork() override;
  // Ends the process (as the power loss would) unless told not to reboot.
  void PostWork() override;

 private:
  bool no_reboot_ = false;
  bool debug_ = false;
};

// 4098.
class ActionOff : public ActionNormal {
 public:
  ActionOff(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  // Ends the process (as the power loss would).
  void PostWork() override;
};

// 4099. "time": seconds until the wake timer wakes the machine.
class ActionSleep : public ActionNormal {
 public:
  ActionSleep(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const MessageData& request) override;
  void DoWork() override;
  // Returns once the machine has woken again.
  void PostWork() override;

 private:
  bool Sleep();

  int wake_after_seconds_ = 0;
};

// 4100. Succeeds at once on its worker thread and echoes "waittime" and
// "measuretime"; the idle period itself is timed by the controller.
class ActionIdle : public ActionThread {
 public:
  ActionIdle(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const MessageData& request) override;
  void DoWork() override;
  void WriteResponse(MessageData* response) override;

 private:
  long wait_time_ = 0;
  long measure_time_ = 0;
};

}  // namespace harness
