#pragma once
// The one builder of the run's requests: turns a plan row into the record
// sent to the Harness. The main plan and the error and fatal plans send
// different sets of request types, and fill a few of them differently; the
// protocol's request table names each type's builder.

#include "controller/icontroller.h"
#include "controller/plan_sections.h"
#include "protocol/message_data.h"

namespace controller {

// The plan row a request is built for.
struct PlanRequest {
  PlanSection section;  // the error and fatal plans build alike
  int row_id;           // the row whose request is built
  const char* tag;      // the sending state's log tag
};

enum class BuildResult {
  kBuilt,
  // The failure is recorded on the project: the row's name has no request in
  // its plan (2002), or the building itself failed.
  kFailed,
  // A reboot beyond kMaxRebootsPerRun: nothing is recorded, the sender
  // decides.
  kTooManyReboots,
  // The plan's row, or the run state, could not be read (read again once):
  // nothing is recorded, the sender decides.
  kNotRead,
  // What the request's sending needs stored (a reboot's count and the
  // status "resume") was refused by the database: nothing is recorded, the
  // sender decides.
  kNotStored,
};

// Fills the empty `record` with the request of the row's action name, and
// makes the run-state changes that go with building it.
BuildResult BuildRequest(IController* controller, const PlanRequest& request, protocol::MessageData* record);

// Records the failure of a reboot beyond kMaxRebootsPerRun on the project.
void RecordTooManyReboots();

}  // namespace controller
