#pragma once
// What the three workload-file requests (integrity check, decrypt, encrypt)
// share: the scenario they name, their status dots and the start of their
// work.

#include <string>

#include "harness/action.h"

namespace harness {

class WorkloadFileAction : public ActionNormal {
 public:
  static constexpr int kDotsFirstDelayMs = 2000;

  // Sets the action id and starts the status dots ("Integrity check" in the
  // UI language), first tick 2000 ms later.
  WorkloadFileAction(wxEvtHandler* handler, int completion_id, int action_id);

  // "scenario"; -1 when the request lacks it.
  void ReadRequest(const protocol::MessageData& request) override;

 protected:
  // Logs "Running action" with the tag, blocks input (the framework
  // unblocks it) and reports the scenario's name.
  void BeginWork(const char* tag);
  // The request named a scenario that the scenario table holds.
  bool IsScenarioKnown() const;
  // The English text in the UI language.
  static wxString Translated(const char* english);

  int scenario_id_ = -1;
  std::string scenario_name_;
};

}  // namespace harness
