#pragma once
// Processes found by name.

#include <string>

namespace sys {

// The first running process whose executable file name (the last part of
// its command's first word, else its kernel name) equals `name` exactly;
// 0 when none.
int FindProcessId(const std::string& name);

}  // namespace sys
