#pragma once
// A canonical text of the emulated machine's state (registry, power schemes,
// services, scheduled tasks, network interfaces, screen-saver time-out, the
// prefetch folder): two machines in the same state give the same text
// whatever order their files hold things in.

#include <string>

namespace testing_support {

std::string DumpMachine(const std::string& machine_root);

// Every file below `folder` (recursively), one line each in name order: its
// path relative to `folder` and the SHA-256 of its contents. It tells
// whether the protected workload files are back in their protected form and
// whether anything (plaintext, a moved-aside twin) was left beside them.
std::string DumpFolder(const std::string& folder);

}  // namespace testing_support
