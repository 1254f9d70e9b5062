#pragma once
// Powers the emulated machine off (never the host) in its follow-up work,
// once the response has gone.

#include "harness/action.h"

namespace harness {

class ActionOff : public ActionNormal {
 public:
  ActionOff(wxEvtHandler* handler, int completion_id);
  void DoWork() override;
  // Ends the process (as the power loss would).
  void PostWork() override;
};

}  // namespace harness
