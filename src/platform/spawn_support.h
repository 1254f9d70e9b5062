#pragma once
// What the blocking and the asynchronous process runners share: the side
// channel for a child's full 32-bit exit status, and the environment and
// argument arrays handed to posix_spawn.

#include <memory>
#include <string>
#include <vector>

#include "platform/held_entry.h"

namespace platform {

// A fresh empty file below TMPDIR for the child's full status, held while
// the object lives (platform/held_entry.h): a process killed while its child
// runs leaves it to the next one's sweep, which goes first. Its path() is
// empty when none could be made (the 8-bit status then stands alone).
std::unique_ptr<HeldEntry> MakeStatusFile();

// Removes the status files below TMPDIR whose makers have ended: what a
// killed process group left (a tool in it that was running a command of its
// own when the kill came) goes with the group instead of waiting for the
// next command.
void RemoveAbandonedStatusFiles();

// The 32-bit status of a child from its wait status and the status file it
// may have written: -1 when a signal ended it; the file's whole number when
// the child exited non-zero and wrote one (other than 0); else the 8-bit
// status. Removes the file.
int ExitStatusOf(int wait_status, const std::string& status_path);

// The caller's environment with VANTREL_STATUS_FILE naming `status_path`.
std::vector<std::string> EnvironmentWithStatusFile(const std::string& status_path);

// Null-terminated pointer array over `texts` (which must outlive it).
std::vector<char*> PointersTo(std::vector<std::string>& texts);

}  // namespace platform
