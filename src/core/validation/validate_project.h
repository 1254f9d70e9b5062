#pragma once
// Decides, at the end of a run, whether a project's results count, and
// records the answer in the project's row: valid 1, or valid 0 with the
// reason (in the user-interface language) in valid_desc.

namespace core {

// The checks, in order; the first that fails gives the reason:
//   the project recorded no error                    "Error occurred"
//   the database was not modified                    "Modified database"
//   the system description was gathered              "No system information"
//   the overall performance score is above 0         "Invalid overall performance score"
//   every overall scenario is known and enabled      "Not all scenarios enabled"
//   reboots were allowed                             "No reboots enabled"
//   the system description held the minimum facts    "Error occurred" (after
//                                                    recording status kMinimumSystemInformation)
// A valid project keeps its valid_desc as it was. The answer: whether the
// results count. `stored`, when given, tells whether the database took every
// write of it (the answer, the reason, the status): a false there leaves the
// row saying something other than the answer. Nothing is written after the
// first write that failed.
bool ValidateProject(int project_id, bool* stored = nullptr);

}  // namespace core
