#pragma once
// "runsystemconfig" and "restoresystemconfig": save and apply the run's system configuration
// (unless the project's "no_auto_config" is on), and restore it (unless its
// "restore_sysconfig" is off, sysconfig/restore_choice.h). Both complete
// from their DoWork; a halt completes them at once, and the Harness answers
// only the first completion.

#include "harness/action.h"

namespace harness {

class ActionRunSystemConfig : public ActionNormal {
 public:
  ActionRunSystemConfig(wxEvtHandler* handler, int completion_id);
  void Run() override { DoWork(); }
  void Halt() override;
  void PostWork() override {}
  void DoWork() override;
};

class ActionRestoreSystemConfig : public ActionNormal {
 public:
  ActionRestoreSystemConfig(wxEvtHandler* handler, int completion_id);
  void Run() override { DoWork(); }
  void Halt() override;
  void PostWork() override {}
  void DoWork() override;
};

}  // namespace harness
