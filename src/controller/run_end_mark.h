#pragma once
// The note of a run's end that the database refused: kept beside the
// database, in the installation's Config folder, so that the next start can
// tell a run whose plan reached its end (and whose end was not stored) from
// one a crash or an unexpected reboot cut short. The end is then stored by
// that start and the run ends as what it was.
//
// One note at most, naming its project; a failure the run could not record
// in the database goes with it.

#include <string>

namespace controller {

struct RunEndMark {
  int project_id = -1;
  // The run's failure that the database did not take (0: none).
  int error_number = 0;
  std::string error_text;
};

// Writes the note, replacing any other. False when it cannot be written.
bool WriteRunEndMark(const RunEndMark& mark);

enum class MarkFound { kNone, kFound, kFailed };

// Reads the note: kNone when there is none (or it is not one: a note cut
// short by a crash never names a project), kFailed when the file is there
// but cannot be read.
MarkFound ReadRunEndMark(RunEndMark* mark);

// Whether the note names `project_id` (a note that cannot be read does not).
bool RunEndMarkNames(int project_id);

// Removes the note; a missing note is fine. False when it stays.
bool RemoveRunEndMark();

}  // namespace controller
