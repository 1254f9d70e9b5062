#pragma once
// A run changes the machine (its configuration items, the decrypted
// workload files) and its plan puts everything back in its restore rows or
// in the fatal plan. Where a run ends without getting there (a database
// that no longer takes writes ends the walk at once, a start-up refuses to
// go on with a run, the program closes in the middle of one), the end of
// the run puts the machine back straight from what was saved before the
// change.
//
// GUI thread only, like the rest of the controller.

#include <string>
#include <vector>

namespace controller {

// Protects the workload files again and, when the project wants its
// configuration restored and a saved configuration is still kept, restores
// it. True when the machine carries nothing of the run any more (also when
// there was nothing to put back); false when a restore failed or what to
// put back could not be read, with `undone` naming each thing left (the
// failed items as "name (description)"), and the saved configuration kept
// for the next try.
bool PutMachineBack(int project_id, std::vector<std::string>* undone);

}  // namespace controller
