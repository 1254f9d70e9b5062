#pragma once
// Processes found by name.

#include <string>

namespace sys {

// The first running process whose executable file name (the last part of
// its command's first word, else its kernel name) equals `name` exactly;
// 0 when none.
int FindProcessId(const std::string& name);

// The same among this process's own descendants only (children,
// grandchildren ...); 0 when none. The program may end those it started,
// never a process of the host.
int FindOwnProcessId(const std::string& name);

// Ends one of this process's own descendants at once (SIGKILL). False when
// `pid` is not one of them or the signal could not be sent.
bool KillOwnProcess(int pid);

}  // namespace sys
