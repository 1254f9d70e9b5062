#pragma once
// The note of a run's end that the database refused: kept beside the
// database, in the installation's Config folder, so that the next start can
// tell a run whose plan reached its end (and whose end was not stored) from
// one a crash or an unexpected reboot cut short. The end is then stored by
// that start and the run ends as what it was.
//
// One note at most, naming its project; a failure the run could not record
// in the database goes with it. The note carries a keyed digest made with
// the installation's signing key: a note written by hand, or cut short by a
// kill, does not verify and is refused.
//
// The note's file is made at its full size when a run is made, and the
// note is written into it in place: a disk that filled meanwhile still
// takes it.

#include <string>

namespace controller {

struct RunEndMark {
  int project_id = -1;
  // The run's failure that the database did not take (0: none).
  int error_number = 0;
  std::string error_text;
};

// Makes the note's file at its full size, holding no note (a note of an
// earlier run is cleared). Also clears what a write killed half way under
// an earlier way of writing left beside it. False when it cannot be made.
bool ReserveRunEndMark();

// Writes the note, replacing any other. False when it cannot be written.
bool WriteRunEndMark(const RunEndMark& mark);

enum class MarkFound {
  kNone,     // no note
  kFound,    // a note that verifies
  kFailed,   // the file is there but cannot be read (tried twice), or the
             // key that verifies it cannot be read: nothing is known
  kRefused,  // a note that does not verify: written by hand, or cut short
};

// Reads the note.
MarkFound ReadRunEndMark(RunEndMark* mark);

// Removes the note and its file; a missing note is fine. False when it stays.
bool RemoveRunEndMark();

}  // namespace controller
