#pragma once
// Puts the emulated machine to sleep (never the host) in its follow-up work,
// once the response has gone, and returns when the wake timer ("time",
// seconds) has woken it.

#include "harness/action.h"

namespace harness {

class ActionSleep : public ActionNormal {
 public:
  ActionSleep(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData& request) override;
  void DoWork() override;
  // Returns once the machine has woken again.
  void PostWork() override;

 private:
  bool Sleep();

  int wake_after_seconds_ = 0;
};

}  // namespace harness
