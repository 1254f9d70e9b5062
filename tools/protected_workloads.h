#pragma once
// The installation ships its workloads protected: every file that table
// scenario_encrypt lists is encrypted in place with the installation's own
// pass phrase and salt, and the digest of its protected form is stored in
// table scenario_hash, so a run must check and decrypt them first.

#include <string>

#include "platform/status.h"

namespace install {

// Protects the listed files of an installation whose database is open and
// whose workloads are in place; a file that several scenarios list is
// protected once and its digest stored for each. Refuses a file that is
// missing.
platform::Status ProtectWorkloads(const std::string& benchmark_dir);

}  // namespace install
