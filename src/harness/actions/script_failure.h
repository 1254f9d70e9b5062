#pragma once
// The text a failed workload script leaves on the scenario's response.
// A status the error table knows keeps the table's text (a script that
// failed through its logger has its own message in the errors table); one
// it does not know (an exit of the shell, or of a command the script gave
// up on) names the script and its status instead. And when a disk of the
// run refuses a write at that moment, the text says so in the system's
// words: a script on a full or read-only disk fails with whatever its last
// command made of that, and its status file, on the same disk, may not
// even take its full status.

#include <string>

namespace harness {

// `name` is the script's row name, `file` its file's name, `errors` the
// last of what it wrote to its standard error. Empty when the table knows
// `status`, the run's disks take writes and the script's errors name no
// disk's refusal: the status then travels alone, as it always has.
std::string ScriptFailureText(const std::string& name, const std::string& file, int status,
                              const std::string& errors);

}  // namespace harness
